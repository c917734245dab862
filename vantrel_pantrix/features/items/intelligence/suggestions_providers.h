#pragma once

#include "vantrel_core/platform/provider_container.h"
#include "vantrel_pantrix/features/items/intelligence/category_guess.h"
#include "vantrel_pantrix/features/items/intelligence/suggestions.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <memory>

/// Reads and parses a catalog file; the future fails when the file cannot be read.
QFuture<QList<Suggestion>> loadSuggestions(const QString& path);

/// The catalog of the app's asset, loaded once.
extern const FutureProvider<QList<Suggestion>> suggestionsProvider;

/// The entries of the catalog, or none while it is loading or when loading failed.
QList<Suggestion> catalogOrEmpty(const AsyncValue<QList<Suggestion>>& catalog);

/// The section guesser over the current catalog, rebuilt whenever the catalog changes.
extern const Provider<std::shared_ptr<const CategoryGuesser>> categoryGuesserProvider;
