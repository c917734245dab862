#include "cli_session.h"

#include "confirming_cache_store.h"
#include "edit_script.h"
#include "store_dump.h"

#include "vantrel_auth/auth_providers.h"
#include "vantrel_core/api_exception.h"
#include "vantrel_core/platform/file_preferences_store.h"
#include "vantrel_core/platform/memory_credential_store.h"
#include "vantrel_core/token_store.h"
#include "vantrel_pantrix/features/offline/offline_providers.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"
#include "vantrel_pantrix/main.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDateTime>

#include <cstdio>

using namespace std::chrono_literals;

void printLine(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

namespace {

void printError(const QString& text)
{
    std::fputs(("pantrix-cli: " + text + u'\n').toUtf8().constData(), stderr);
    std::fflush(stderr);
}

} // namespace

CliSession::CliSession(CliOptions options) : m_options(std::move(options)) {}

CliSession::~CliSession()
{
    m_engine.reset();
    m_container.reset();
}

bool CliSession::timedOut() const { return QDateTime::currentMSecsSinceEpoch() > m_deadline; }

QCoro::Task<int> CliSession::run()
{
    m_deadline = QDateTime::currentMSecsSinceEpoch() + m_options.timeoutMs;
    m_preferences = std::make_shared<FilePreferencesStore>(m_options.storePath);
    co_await m_preferences->open();

    auto credentials = std::make_shared<MemoryCredentialStore>();
    if (m_options.token)
        credentials->setValue(QString::fromLatin1(SecureTokenStore::defaultKey), *m_options.token);
    auto overrides = startupOverrides(m_preferences, credentials);
    overrides.push_back(apiBaseUrlProvider.overrideWithValue(m_options.apiBaseUrl));
    // No frame to keep the write out of: each edit is written at once, and
    // confirmed as soon as it is stored.
    overrides.push_back(cacheWriteDelayProvider.overrideWithValue(std::chrono::milliseconds(0)));
    const auto preferences = m_preferences;
    overrides.push_back(cacheStoreProvider.overrideWith([this, preferences](Ref& ref) -> std::shared_ptr<CacheStore> {
        auto inner = makeCacheStore(preferences, ref.watch(offlinePlatformProvider).clock);
        return std::make_shared<ConfirmingCacheStore>(
            inner, [this](const QString& user, int highest) { stored(user, highest); });
    }));
    m_container = std::make_shared<ProviderContainer>(std::move(overrides));

    if (!co_await signIn())
        co_return 2;
    switch (m_options.mode) {
    case CliOptions::Mode::dump:
        co_return co_await dumpStore();
    case CliOptions::Mode::sync:
        co_return co_await syncToEnd();
    case CliOptions::Mode::edit:
        break;
    }
    co_return co_await makeEdits();
}

QCoro::Task<bool> CliSession::signIn()
{
    auto controller = m_container->notifier(authProvider);
    while (controller->state().status() == AuthStatus::unknown) {
        if (!co_await qCoro(controller.get(), &AuthController::changed, 15s)) {
            printError(QStringLiteral("the stored session could not be checked"));
            co_return false;
        }
    }
    if (controller->state().status() != AuthStatus::signedIn) {
        if (m_options.email) {
            try {
                if (m_options.registerAccount)
                    co_await controller->registerUser(*m_options.email, *m_options.password);
                else
                    co_await controller->login(*m_options.email, *m_options.password);
            } catch (const ApiException& error) {
                printError(QStringLiteral("sign-in refused: ") + error.message);
                co_return false;
            } catch (const std::exception& error) {
                printError(QStringLiteral("sign-in failed: ") + QString::fromUtf8(error.what()));
                co_return false;
            }
        } else if (m_options.token) {
            printError(QStringLiteral("the service did not accept the session token"));
            co_return false;
        } else {
            controller->continueAsGuest();
        }
    }
    const auto key = userKeyOf(controller->state());
    if (!key) {
        printError(QStringLiteral("nobody is signed in"));
        co_return false;
    }
    m_userKey = *key;
    co_return true;
}

QCoro::Task<bool> CliSession::engineLoaded()
{
    m_engine = m_container->read(offlineSyncProvider);
    while (m_engine && !m_engine->isLoaded()) {
        if (timedOut()) {
            printError(QStringLiteral("the data could not be loaded (service unreachable?)"));
            co_return false;
        }
        co_await qCoro(m_engine.get(), &OfflineSync::changed, 200ms);
    }
    co_return m_engine != nullptr;
}

QCoro::Task<std::optional<QString>> CliSession::listToEdit()
{
    const auto engine = m_engine;
    auto lists = engine->lists();
    if (lists.empty() && !engine->isGuest()) {
        // The stored copy may be older than the service's lists.
        co_await engine->sync();
        lists = engine->lists();
    }
    if (lists.empty() && !m_options.createList.isEmpty()) {
        try {
            const ShoppingList created = co_await engine->createList(m_options.createList);
            lists.push_back(created);
        } catch (const ApiException& error) {
            printError(QStringLiteral("the list could not be created: ") + error.message);
        }
    }
    if (lists.empty()) {
        printError(QStringLiteral("there is no list to edit"));
        co_return std::nullopt;
    }
    const QString id = lists.front().id;
    co_return id;
}

QCoro::Task<int> CliSession::makeEdits()
{
    if (!co_await engineLoaded())
        co_return 3;
    const auto listId = co_await listToEdit();
    if (!listId)
        co_return 3;
    printLine(QStringLiteral("ready ") + m_userKey + u' ' + *listId + u' ' + QString::number(m_engine->pendingCount()));
    EditScript script(m_options.seed, m_options.firstEdit);
    for (int n = 0; n < m_options.edits; ++n) {
        const auto items = m_engine->itemsFor(*listId);
        // The last edit writes its number, so that storing it confirms the whole series.
        const ScriptedEdit edit = script.next(items, n + 1 == m_options.edits);
        m_unconfirmed.emplace(edit.number, edit.label);
        printLine(QStringLiteral("edit ") + QString::number(edit.number) + u' ' + edit.describe());
        applyEdit(*m_engine, *listId, items, edit);
        co_await QCoro::sleepFor(std::chrono::milliseconds(m_options.paceMs));
    }
    while (!m_unconfirmed.empty()) {
        if (timedOut()) {
            printError(QStringLiteral("some edits were not stored in time"));
            co_return 4;
        }
        co_await QCoro::sleepFor(20ms);
    }
    printLine(QStringLiteral("done"));
    co_return 0;
}

QCoro::Task<int> CliSession::syncToEnd()
{
    if (!co_await engineLoaded())
        co_return 3;
    const auto engine = m_engine;
    if (!engine->isGuest()) {
        for (;;) {
            co_await engine->sync();
            if (engine->pendingCount() == 0 && !engine->offline() && !engine->lastError())
                break;
            if (timedOut()) {
                printError(QStringLiteral("not everything reached the service: ") +
                           engine->lastError().value_or(QString::number(engine->pendingCount()) + " queued"));
                co_return 4;
            }
            co_await QCoro::sleepFor(100ms);
        }
    }
    printLine(QStringLiteral("synced"));
    printLine(QStringLiteral("dump ") + QString::fromStdString(dumpEngine(*engine).dump()));
    co_return 0;
}

QCoro::Task<int> CliSession::dumpStore()
{
    const auto cache = m_container->read(cacheStoreProvider);
    const auto snapshot = co_await cache->read(m_userKey);
    if (!snapshot) {
        printLine(QStringLiteral("dump {\"user\":\"") + m_userKey + QStringLiteral("\",\"lists\":[],\"ops\":[],\"highestEdit\":0}"));
        co_return 0;
    }
    printLine(QStringLiteral("dump ") + QString::fromStdString(dumpSnapshot(m_userKey, *snapshot).dump()));
    co_return 0;
}

void CliSession::stored(const QString& user, int highest)
{
    if (user != m_userKey)
        return;
    while (!m_unconfirmed.empty() && m_unconfirmed.begin()->first <= highest) {
        const auto [number, label] = *m_unconfirmed.begin();
        m_unconfirmed.erase(m_unconfirmed.begin());
        printLine(QStringLiteral("confirmed ") + QString::number(number) + u' ' + label);
    }
}
