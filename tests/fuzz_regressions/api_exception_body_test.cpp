// Bodies of failed answers that once turned the failure into a type error.
#include "vantrel_core/api_exception.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// One failed answer: the body sent, then the code and message the exception must carry once it is
// read.
struct Case {
    const char* body;
    const char* code;
    const char* message;
};

TEST(FailedAnswerBody, ErrorFieldsThatAreNotTextGiveTheGenericFailureWithTheStatus)
{
    // A code or message of the wrong type discards both fields: "conflict" is text, yet the list
    // beside it turns the code into "error", and a code of true drops the message "Gone". Null
    // counts as absent instead, so a null code still lets "Gone" through.
    const Case cases[] = {
        {R"({"error":{"code":5}})", "error", "Request failed (500)"},
        {R"({"error":{"code":"conflict","message":["a"]}})", "error", "Request failed (500)"},
        {R"({"error":{"code":null,"message":{"x":1}}})", "error", "Request failed (500)"},
        {R"({"error":{"code":true,"message":"Gone"}})", "error", "Request failed (500)"},
        {R"({"error":{"code":null,"message":"Gone"}})", "error", "Gone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const ApiException e = ApiException::fromResponse(500, QString::fromUtf8(c.body));
        EXPECT_EQ(e.statusCode, 500);
        EXPECT_EQ(e.code, QString::fromUtf8(c.code));
        EXPECT_EQ(e.message, QString::fromUtf8(c.message));
    }
}

TEST(FailedAnswerBody, TheInputTheFuzzerFoundGivesAnApiException)
{
    QFile file(QStringLiteral(PANTRIX_SOURCE_DIR "/fuzz/regressions/api_exception/error_code_not_a_string"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray input = file.readAll();
    // Both status bytes are indexed below, so a shorter file has to stop the test here.
    ASSERT_GE(input.size(), 2);
    // The fuzz target's layout: two bytes pick the status, the rest is the body.
    const int status = 400 + (quint8(input[0]) | (quint8(input[1]) << 8)) % 200;
    const ApiException e = ApiException::fromResponse(status, QString::fromUtf8(input.mid(2)));
    // Holds only while the file's two bytes, low byte first, leave 100 modulo 200, as 100 and 0
    // do: 400 + 100 = 500.
    EXPECT_EQ(e.statusCode, 500);
    EXPECT_EQ(e.code, QStringLiteral("error"));
}

} // namespace
