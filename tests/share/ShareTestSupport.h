#pragma once

#include "share/MBEngine.h"
#include "share/MBRequest.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace sharetest {

// What a request told its delegate, in order.
struct RequestRecorder : MBRequestDelegate {
    std::vector<std::string> events;
    std::optional<MBResponse> response;
    std::optional<std::string> raw;
    std::optional<MBError> error;
    std::optional<nlohmann::json> result;

    void requestDidReceiveResponse(MBRequest&, const MBResponse& r) override
    {
        events.push_back("response");
        response = r;
    }
    void requestDidReceiveRawData(MBRequest&, const std::string& data) override
    {
        events.push_back("raw");
        raw = data;
    }
    void requestDidFailWithError(MBRequest&, const MBError& e) override
    {
        events.push_back("fail");
        error = e;
    }
    void requestDidFinishLoadingWithResult(MBRequest&, const nlohmann::json& r) override
    {
        events.push_back("finish");
        result = r;
    }
    bool ended() const { return error || result; }
};

// What an engine told its delegate, in order.
struct EngineRecorder : MBEngineDelegate {
    std::vector<std::string> events;
    std::optional<MBError> error;
    std::optional<nlohmann::json> result;

    void engineDidLogIn(MBEngine&) override { events.push_back("logIn"); }
    void engineDidFailToLogInWithError(MBEngine&, const MBError& e) override
    {
        events.push_back("logInFailed");
        error = e;
    }
    void engineNotAuthorized(MBEngine&) override { events.push_back("notAuthorized"); }
    void engineAuthorizeExpired(MBEngine&) override { events.push_back("expired"); }
    void engineRequestDidSucceedWithResult(MBEngine&, const nlohmann::json& r) override
    {
        events.push_back("succeeded");
        result = r;
    }
    void engineRequestDidFailWithError(MBEngine&, const MBError& e) override
    {
        events.push_back("failed");
        error = e;
    }
};

// "multipart/form-data; boundary=X" -> X
inline std::string boundaryOf(const std::string& contentType)
{
    const std::string key = "boundary=";
    auto at = contentType.find(key);
    return at == std::string::npos ? std::string() : contentType.substr(at + key.size());
}

}  // namespace sharetest
