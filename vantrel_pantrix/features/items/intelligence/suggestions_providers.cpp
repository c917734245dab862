#include "vantrel_pantrix/features/items/intelligence/suggestions_providers.h"

#include <QFile>
#include <QPromise>
#include <QThreadPool>

#include <memory>
#include <stdexcept>

QFuture<QList<Suggestion>> loadSuggestions(const QString& path)
{
    // Read and parsed on a pool thread: the catalog is large (over 2,000 lines),
    // and the window goes on drawing meanwhile. The caller first sees the catalog
    // loading, as with any asset.
    auto promise = std::make_shared<QPromise<QList<Suggestion>>>();
    promise->start();
    QFuture<QList<Suggestion>> future = promise->future();
    QThreadPool::globalInstance()->start([promise, path] {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            promise->addResult(parseSuggestions(QString::fromUtf8(file.readAll())));
        } else {
            const QString message =
                QStringLiteral("Cannot read the catalog %1: %2").arg(path, file.errorString());
            promise->setException(std::make_exception_ptr(std::runtime_error(message.toStdString())));
        }
        promise->finish();
    });
    return future;
}

const FutureProvider<QList<Suggestion>> suggestionsProvider{
    "suggestionsProvider",
    [](Ref&) { return loadSuggestions(QString::fromLatin1(suggestionsAssetPath)); }};

QList<Suggestion> catalogOrEmpty(const AsyncValue<QList<Suggestion>>& catalog)
{
    return catalog.value.value_or(QList<Suggestion>());
}

const Provider<std::shared_ptr<const CategoryGuesser>> categoryGuesserProvider{
    "categoryGuesserProvider", [](Ref& ref) {
        return std::make_shared<const CategoryGuesser>(catalogOrEmpty(ref.watch(suggestionsProvider)));
    }};
