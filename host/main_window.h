#pragma once

#include "vantrel_pantrix/app_plugin_registry.h"

#include <QQuickView>

/// The main window: the toolkit's view, in which the app code runs.
class MainWindow : public QQuickView {
    Q_OBJECT
public:
    explicit MainWindow(QWindow* parent = nullptr);
    ~MainWindow() override;

private:
    PluginRegistry registry;
};
