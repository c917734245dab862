/*
 * Starts the app window against a scripted server and gives the screen tests ready-made answers. A
 * test queues an answer, drives the form through ui, waits for the location or a message to
 * change, and then reads the recorded request with body.
 */
#pragma once

#include "support/app_window.h"
#include "support/scripted_http_server.h"
#include "vantrel_auth/auth_controller.h"
#include "vantrel_auth/auth_providers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

/// The root view against a loopback list service, started signed out on the login screen.
class AuthScreens : public ::testing::Test, public AppWindow {
protected:
    ScriptedHttpServer server;

    void SetUp() override
    {
        ASSERT_TRUE(start({apiBaseUrlProvider.overrideWithValue(server.url("/api"))}, {800, 640}));
        ASSERT_TRUE(ui.waitFor([&] { return location() == "/login"; }, 5000));
    }
    // The window goes before the server it talks to.
    void TearDown() override { stop(); }

    static ScriptedResponse signedIn(const QString& id = "u1")
    {
        // The id fills both places marked %1, so "u7" gives the token "tok-u7" and the user id
        // "u7".
        return ScriptedResponse::json(
            200, QStringLiteral(R"({"token":"tok-%1","user":{"id":"%1","email":"ann@example.com","displayName":null}})")
                     .arg(id)
                     .toUtf8());
    }
    static ScriptedResponse refused(int status, const QString& code, const QString& message)
    {
        // Code and message go in unescaped, so they must not contain quotes or backslashes.
        return ScriptedResponse::json(
            status, QStringLiteral(R"({"error":{"code":"%1","message":"%2"}})").arg(code, message).toUtf8());
    }
    QJsonObject body(int request) const
    {
        // The request must already have arrived, as at() does not accept an index past the end.
        return QJsonDocument::fromJson(server.requests().at(request).body).object();
    }
};
