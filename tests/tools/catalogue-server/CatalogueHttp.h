#pragma once

#include "tests/support/SampleCatalogueServer.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace cataloguetest {

// A plain HTTP client on the sample server, sending targets exactly as written.
class ServerTest : public ::testing::Test {
protected:
    ServerTest() : http_(server_.baseUrl())
    {
        http_.set_url_encode(false);
        http_.set_read_timeout(30, 0);
        session_ = server_.openSession();
    }

    httplib::Result get(const std::string& target, const httplib::Headers& headers = {})
    {
        return http_.Get(target.c_str(), headers);
    }

    // A catalogue call with a live session; `query` is appended as it is.
    httplib::Result call(const std::string& path, const std::string& query = {})
    {
        return get(path + "?phpsessid=" + session_ + query);
    }

    // A header looked up by its exact name, as the login's client does.
    static std::optional<std::string> exactHeader(const httplib::Result& r, const std::string& name)
    {
        for (const auto& [key, value] : r->headers)
            if (key == name)
                return value;
        return std::nullopt;
    }

    static nlohmann::json body(const httplib::Result& r)
    {
        return nlohmann::json::parse(r->body, nullptr, false);
    }

    testsupport::SampleCatalogueServer server_;
    httplib::Client http_;
    std::string session_;
};

}  // namespace cataloguetest
