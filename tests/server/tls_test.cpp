/*
 * Runs the list service with a certificate generated on the spot and talks to it over a real
 * loopback socket. The fixture's configuration hook writes the certificate and key into the test
 * directory and hands their paths to the service, so both files must exist before it starts. One
 * test then registers a user over HTTPS and tries plain HTTP on the same port. The other builds
 * the service directly from unusable certificate settings and expects the constructor to throw.
 */
#include "service_fixture.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>

using namespace pantrix::server;
using namespace pantrix::server::testing;

namespace {

// Writes a self-signed certificate for 127.0.0.1 and its key as PEM files.
void writeSelfSignedCertificate(const std::string& certPath, const std::string& keyPath) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    ASSERT_NE(key, nullptr);
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // The offsets are seconds from now, so the certificate is valid from one hour ago until one
    // hour ahead.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer equal to subject is what makes the certificate self-signed. The name is copied, so
    // its entry has to be added first.
    X509_set_issuer_name(cert, name);
    // Signing comes last because the signature covers the fields set above. X509_sign returns the
    // signature size, or 0 on failure.
    ASSERT_GT(X509_sign(cert, key, EVP_sha256()), 0);
    FILE* certFile = std::fopen(certPath.c_str(), "w");
    FILE* keyFile = std::fopen(keyPath.c_str(), "w");
    ASSERT_TRUE(certFile && keyFile);
    PEM_write_X509(certFile, cert);
    PEM_write_PrivateKey(keyFile, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(certFile);
    std::fclose(keyFile);
    X509_free(cert);
    EVP_PKEY_free(key);
}

class Tls : public ServiceFixture {
protected:
    void configure(ServiceConfig& config) override {
        config.certificatePath = (directory / "cert.pem").string();
        config.privateKeyPath = (directory / "key.pem").string();
        writeSelfSignedCertificate(config.certificatePath, config.privateKeyPath);
    }
};

TEST_F(Tls, ServesTheApiOverHttpsOnly) {
    EXPECT_TRUE(service->usesTls());
    httplib::SSLClient client("127.0.0.1", port);
    // The self-signed certificate chains to no known authority, so verification would reject the
    // connection.
    client.enable_server_certificate_verification(false);
    const auto registered = client.Post("/api/v1/auth/register",
                                        R"({"email":"ann@example.org","password":"12345678"})",
                                        "application/json");
    ASSERT_TRUE(registered) << httplib::to_string(registered.error());
    ASSERT_EQ(registered->status, 201);
    const auto token = Json::parse(registered->body)["token"].get<std::string>();
    const auto me = client.Get("/api/v1/me", {{"Authorization", "Bearer " + token}});
    ASSERT_TRUE(me);
    EXPECT_EQ(Json::parse(me->body)["email"], "ann@example.org");

    httplib::Client plain("127.0.0.1", port);
    plain.set_read_timeout(std::chrono::seconds(2));
    const auto refused = plain.Get("/api/v1/me");
    // A 401 would mean that the API itself had answered the request without a token. No response
    // at all, or another status, passes.
    EXPECT_TRUE(!refused || refused->status != 401);
}

TEST(TlsSetup, AMissingOrPartialCertificateStopsTheStart) {
    const auto dir = std::filesystem::temp_directory_path() / "pantrix-tls-setup";
    std::filesystem::create_directories(dir);
    ServiceConfig config;
    config.databasePath = (dir / "p.db").string();
    config.certificatePath = (dir / "missing.pem").string();
    config.privateKeyPath = (dir / "missing.key").string();
    // Braces matter here: with parentheses the statement would declare a new variable named
    // config.
    EXPECT_THROW(ListService{config}, std::runtime_error);
    // Now only the certificate path is set, the partial case.
    config.privateKeyPath.clear();
    EXPECT_THROW(ListService{config}, std::runtime_error);
    std::filesystem::remove_all(dir);
}

} // namespace
