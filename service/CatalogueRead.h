#pragma once

#include "service/CatalogueEndpoint.h"

#include <exception>
#include <optional>
#include <string>

// A catalogue read: its reply body is JSON of one container, from which the
// endpoint builds its models. A reply that is a failure, lacks its
// "result", or whose body is not that container, gets the failure
// operation; so does one whose models cannot be built (with no code).
template <class Delegate> class CatalogueRead : public CatalogueEndpoint<Delegate> {
public:
    using Answer = typename CatalogueEndpoint<Delegate>::Answer;
    using Failed = void (Delegate::*)(const std::optional<std::string>& errorCode);

protected:
    CatalogueRead(cataloguereply::Container expected, Failed failed)
        : expected_(expected)
        , failed_(failed)
    {
        this->setExpectedReply(expected);
    }

    // The success carrying the models built from a successful reply.
    // Raises (cataloguereply::BuildFailure, or the JSON library's errors)
    // when they cannot be built.
    virtual Answer success(const platform::HeaderMap& headers, const nlohmann::json& body) const = 0;

    Answer failure(const std::optional<std::string>& errorCode) const final
    {
        return [failed = failed_, errorCode](Delegate& delegate) { (delegate.*failed)(errorCode); };
    }

private:
    Answer answerTo(const cataloguereply::Reply& reply) const final
    {
        auto verdict = cataloguereply::readBody(reply, expected_);
        if (!verdict.succeeded)
            return failure(verdict.errorCode);
        try {
            return success(verdict.headers, verdict.body);
        } catch (const std::exception&) {
            return failure(std::nullopt);
        }
    }

    cataloguereply::Container expected_;
    Failed failed_;
};
