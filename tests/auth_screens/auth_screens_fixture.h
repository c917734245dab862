#pragma once

#include "support/scripted_http_server.h"
#include "shell/app_harness.h"
#include "vantrel_auth/auth_providers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

/// The root view against a loopback list service, started signed out on the login screen.
class AuthScreens : public ::testing::Test {
protected:
    ScriptedHttpServer server;
    std::unique_ptr<AppHarness> h;

    void SetUp() override
    {
        h = std::make_unique<AppHarness>(std::vector<Override>{apiBaseUrlProvider.overrideWithValue(server.url("/api"))});
        ASSERT_TRUE(AppHarness::waitFor([&] { return h->location() == "/login"; }));
    }

    QQuickItem* find(const QString& key) const
    {
        QQuickItem* item = h->find(key);
        EXPECT_NE(item, nullptr) << key.toStdString();
        return item;
    }
    QString text(const QString& key) const { return find(key)->property("text").toString(); }
    bool shown(const QString& key) const
    {
        QQuickItem* item = h->find(key);
        return item && item->isVisible();
    }
    std::shared_ptr<AuthController> auth() { return h->container().notifier(authProvider); }

    static ScriptedResponse signedIn(const QString& id = "u1")
    {
        return ScriptedResponse::json(
            200, QStringLiteral(R"({"token":"tok-%1","user":{"id":"%1","email":"ann@example.com","displayName":null}})")
                     .arg(id)
                     .toUtf8());
    }
    static ScriptedResponse refused(int status, const QString& code, const QString& message)
    {
        return ScriptedResponse::json(
            status, QStringLiteral(R"({"error":{"code":"%1","message":"%2"}})").arg(code, message).toUtf8());
    }
    QJsonObject body(int request) const
    {
        return QJsonDocument::fromJson(server.requests().at(request).body).object();
    }
};
