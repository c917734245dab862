// The reference service fixture itself: accounts, sessions per device.
#include "support/await_task.h"
#include "support/reference_service.h"

#include "vantrel_core/api_client.h"
#include "vantrel_core/platform/json_read.h"

#include <gtest/gtest.h>

namespace {

TEST(ReferenceServiceFixture, RegistersAccountsAndGivesEachDeviceItsOwnSession)
{
    // Builds without the service skip the test instead of failing it.
    if (!ReferenceService::available())
        GTEST_SKIP() << "this build has no reference list service";
    ReferenceService service;
    ASSERT_TRUE(service.started());
    EXPECT_TRUE(service.baseUrl.startsWith("http://127.0.0.1:"));

    const ServiceAccount ann = service.registerUser("ann@example.com");
    // The address is written in capitals on purpose: it must lead to the same account, with the
    // same `userId` but a token of its own.
    const ServiceAccount laptop = service.login("ANN@example.com");
    const ServiceAccount bea = service.registerUser("bea@example.com", "another password");
    EXPECT_EQ(laptop.userId, ann.userId);
    EXPECT_NE(laptop.token, ann.token);
    EXPECT_NE(bea.userId, ann.userId);

    // Runs after all three sign-ins, so it also shows that Ann's second session did not end her
    // first.
    for (const ServiceAccount& session : {ann, laptop, bea}) {
        const std::optional<Json> me = awaitTask(service.client(session.token)->get("/v1/me"));
        // Stops here if no answer came, since the next line dereferences it.
        ASSERT_TRUE(me.has_value());
        EXPECT_EQ(json::requireString(*me, "email"), session.email);
    }
    EXPECT_THROW(service.login("ann@example.com", "wrong password"), ApiException);
    // A client made without a token must be turned away.
    EXPECT_THROW(awaitTask(service.client()->get("/v1/me")), ApiException);
}

} // namespace
