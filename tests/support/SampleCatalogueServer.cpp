#include "tests/support/SampleCatalogueServer.h"

#include <gtest/gtest.h>

namespace testsupport {

SampleCatalogueServer::SampleCatalogueServer() : SampleCatalogueServer(catalogue::ServerOptions{}) {}

SampleCatalogueServer::SampleCatalogueServer(catalogue::ServerOptions options) : server_(std::move(options))
{
    if (server_.start())
        baseUrl_ = server_.baseUrl();
    else
        ADD_FAILURE() << "the sample catalogue server did not start: " << server_.error();
}

}  // namespace testsupport
