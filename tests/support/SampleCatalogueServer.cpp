/*
 * Owns one sample catalogue server per test and can replace it with a new one built from the same
 * options.
 */
#include "tests/support/SampleCatalogueServer.h"

#include <gtest/gtest.h>

namespace testsupport {

SampleCatalogueServer::SampleCatalogueServer() : SampleCatalogueServer(catalogue::ServerOptions{}) {}

SampleCatalogueServer::SampleCatalogueServer(catalogue::ServerOptions options) : options_(std::move(options))
{
    if (start())
        baseUrl_ = server_->baseUrl();
}

bool SampleCatalogueServer::start()
{
    server_ = std::make_unique<catalogue::CatalogueServer>(options_);
    if (server_->start())
        return true;
    ADD_FAILURE() << "the sample catalogue server did not start: " << server_->error();
    return false;
}

bool SampleCatalogueServer::restart()
{
    server_->stop();
    // The port must be read before reset() destroys the server; keeping it in the options leaves
    // baseUrl_ valid.
    options_.port = server_->port();
    server_.reset();
    return start();
}

}  // namespace testsupport
