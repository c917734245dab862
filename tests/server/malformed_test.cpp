/*
 * Sends requests with a wrong body, path or parameter to the service and checks the status, error
 * code and message that come back. Each test starts with a signed-up account, a list and an item
 * in it, so a refusal can be put down to the malformed part and not to a missing target. A table
 * drives the checks on bodies and version parameters, which end by reading the item back to see
 * that it is still at version 1. The other tests cover a body over the size limit and addresses
 * that lead nowhere.
 */
#include "service_fixture.h"

#include <httplib.h>

using namespace pantrix::server;
using namespace pantrix::server::testing;

namespace {

class Malformed : public ServiceFixture {
protected:
    void SetUp() override {
        // Overriding SetUp replaces the base version, so it has to be called by hand.
        ServiceFixture::SetUp();
        ann = signUp("ann@example.org");
        const std::string listId = createList(ann)["id"];
        list = listPath(listId);
        // The answer of addItem is JSON, so the id is taken out as a plain string before it is
        // joined to the path.
        item = list + "/items/" + addItem(ann, listId, "Milk", "c1")["id"].get<std::string>();
    }

    // The token from signUp, passed with each request so that none is refused for want of a login.
    std::string ann;
    std::string list;
    std::string item;
};

TEST_F(Malformed, BodiesOfTheWrongShapeAre400WithAMessageNamingTheFault) {
    struct Case {
        const char* method;
        std::string path;
        // Rows with nullopt are the DELETE requests, which are judged on their query string and
        // not on a body.
        std::optional<std::string> body;
        std::string code;
        std::string message;
    };
    // PATCH rows that test another field also carry version 1, so a missing version cannot be what
    // refuses them. Version 1.5 is a number and still refused, because only whole numbers count. A
    // nested field is named by its path, as in "placement.storeId". The doubled backslash in front
    // of u0000 sends the JSON escape and not a raw zero byte, so the body parses and the refusal
    // comes from the check on the field.
    const std::vector<Case> cases = {
        {"POST", "/api/v1/lists", "{\"name\": ", "invalid_json", "The request body is not valid JSON."},
        {"POST", "/api/v1/lists", "", "invalid_request", "The request needs a JSON body."},
        {"POST", "/api/v1/lists", "[\"name\"]", "invalid_request", "The request body must be a JSON object."},
        {"POST", "/api/v1/lists", "{}", "invalid_request", "The request is missing \"name\"."},
        {"POST", "/api/v1/lists", "{\"name\": 5}", "invalid_request", "\"name\" must be text."},
        {"PATCH", list, "{\"name\": \"A\"}", "invalid_request", "The request is missing \"version\"."},
        {"PATCH", list, "{\"name\": \"A\", \"version\": \"1\"}", "invalid_request", "\"version\" must be a whole number."},
        {"PATCH", list, "{\"name\": \"A\", \"version\": 1.5}", "invalid_request", "\"version\" must be a whole number."},
        {"PATCH", item, "{\"checked\": \"yes\", \"version\": 1}", "invalid_request", "\"checked\" must be true or false."},
        {"PATCH", item, "{\"notes\": 5, \"version\": 1}", "invalid_request", "\"notes\" must be text."},
        {"PATCH", item, "{\"name\": null, \"version\": 1}", "invalid_request", "\"name\" must be text."},
        {"PATCH", item, "{\"placement\": \"aisle\", \"version\": 1}", "invalid_request", "\"placement\" must be an object."},
        {"PATCH", item, "{\"placement\": {\"storeId\": 5}, \"version\": 1}", "invalid_request", "\"placement.storeId\" must be text or null."},
        {"POST", list + "/items", "{\"name\": \"Milk\"}", "invalid_request", "The request is missing \"clientId\"."},
        {"POST", list + "/items", "{\"name\": \"Milk\", \"clientId\": \"\"}", "invalid_request", "\"clientId\" must be between 1 and 100 characters."},
        {"POST", list + "/items/1/move", "{\"version\": 1}", "invalid_request", "The request is missing \"targetListId\"."},
        {"POST", list + "/sections", "{\"name\": \"Dairy\", \"clientId\": \"x\"}", "invalid_request", "The request is missing \"storeId\"."},
        {"POST", list + "/members", "{\"email\": [\"a@b.c\"]}", "invalid_request", "\"email\" must be text."},
        // No storage keeps U+0000 in a text the same way: it is refused.
        {"POST", list + "/items", "{\"name\": \"Mi\\u0000lk\", \"clientId\": \"x\"}", "invalid_request", "\"name\" cannot contain the character U+0000."},
        {"POST", list + "/items", "{\"name\": \"Milk\", \"clientId\": \"x\\u0000\"}", "invalid_request", "\"clientId\" cannot contain the character U+0000."},
        {"PATCH", item, "{\"notes\": \"\\u0000\", \"version\": 1}", "invalid_request", "\"notes\" cannot contain the character U+0000."},
        {"PATCH", item, "{\"placement\": {\"storeId\": \"1\\u0000\"}, \"version\": 1}", "invalid_request", "\"placement.storeId\" cannot contain the character U+0000."},
        {"DELETE", item, std::nullopt, "invalid_request", "The request is missing the \"version\" parameter."},
        {"DELETE", item + "?version=one", std::nullopt, "invalid_request", "The \"version\" parameter must be a whole number."},
        {"DELETE", list + "?version=", std::nullopt, "invalid_request", "The \"version\" parameter must be a whole number."},
    };
    for (const auto& c : cases) {
        const auto answer = send(c.method, c.path, c.body, ann);
        EXPECT_EQ(answer.status, 400) << c.method << " " << c.path << " " << c.body.value_or("");
        // Rows without a body are named by their path when a check fails.
        EXPECT_EQ(answer.code(), c.code) << c.body.value_or(c.path);
        EXPECT_EQ(answer.body["error"]["message"], c.message) << c.body.value_or(c.path);
    }
    // None of them changed anything.
    EXPECT_EQ(get(item.substr(0, item.rfind('/')), ann).body[0]["version"], 1);
}

TEST_F(Malformed, OversizedBodiesAreRefusedWith413) {
    // The text is well-formed JSON with a valid field, so its size is left as the reason to refuse
    // it: 300 * 1024 is 307200 characters, against a limit of 256 KB.
    const std::string huge = "{\"name\": \"" + std::string(300 * 1024, 'x') + "\"}";
    const auto answer = send("POST", "/api/v1/lists", huge, ann);
    EXPECT_EQ(answer.status, 413);
    EXPECT_EQ(answer.code(), "body_too_large");
}

TEST_F(Malformed, UnknownAddressesAndIdsAre404) {
    // Four ways to miss: an unknown name under the API prefix, an item id that is not a number, an
    // id too large for a signed 64-bit integer, and a path without the /api prefix. The oversized
    // id must end as not found and not as a server error.
    for (const auto& path : {std::string("/api/v1/nothing"), list + "/items/local-abc",
                             list + "/items/99999999999999999999", std::string("/v1/lists")}) {
        // The body would be valid for a real list or item, so the path alone decides the answer.
        const auto answer = send("PATCH", path, "{\"name\": \"A\", \"version\": 1}", ann);
        EXPECT_EQ(answer.status, 404) << path;
        EXPECT_EQ(answer.code(), "not_found") << path;
    }
}

} // namespace
