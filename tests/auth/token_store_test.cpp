/*
 * Exercises the token store over a credential store in memory, looking at both sides: what read
 * gives back and what lies under the key. The second test makes the credential store refuse
 * writes, which leaves the token in the SecureTokenStore object alone.
 */
#include "vantrel_core/platform/memory_credential_store.h"
#include "vantrel_core/token_store.h"

#include "support/await_task.h"

#include <gtest/gtest.h>

TEST(SecureTokenStore, KeepsTheTokenExactlyUnderItsKey)
{
    auto credentials = std::make_shared<MemoryCredentialStore>();
    SecureTokenStore tokens(credentials);
    EXPECT_EQ(tokens.key(), "pantrix.auth_token");
    EXPECT_EQ(awaitTask(tokens.read()), std::nullopt);
    // Outer spaces, punctuation and a non-ASCII letter would each expose trimming or a lossy
    // conversion.
    const QString token = QStringLiteral(" abc.DEF/+=\u00e9 ");
    awaitTask(tokens.write(token));
    EXPECT_EQ(credentials->value("pantrix.auth_token"), token);
    EXPECT_EQ(awaitTask(tokens.read()), token);
    awaitTask(tokens.clear());
    EXPECT_FALSE(credentials->contains("pantrix.auth_token"));
    EXPECT_EQ(awaitTask(tokens.read()), std::nullopt);
}

TEST(SecureTokenStore, RefusedWriteKeepsTheSessionForThisRunOnly)
{
    auto credentials = std::make_shared<MemoryCredentialStore>();
    credentials->setFailing(true);
    SecureTokenStore tokens(credentials);
    awaitTask(tokens.write("t1"));
    EXPECT_FALSE(credentials->contains("pantrix.auth_token"));
    EXPECT_EQ(awaitTask(tokens.read()), "t1");
    EXPECT_EQ(awaitTask(SecureTokenStore(credentials).read()), std::nullopt); // a new run
    // The credential store still refuses here, so clear has to forget the copy in memory too.
    awaitTask(tokens.clear());
    EXPECT_EQ(awaitTask(tokens.read()), std::nullopt);
}
