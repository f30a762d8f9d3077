/*
 * Turns a finished reply into one of two delegate calls without arguments. A subclass hands over
 * both method pointers when it is constructed; the base endpoint asks answerTo or failure for the
 * message and then sends it.
 */
#pragma once

#include "service/CatalogueEndpoint.h"

#include <optional>
#include <string>

// A record judged by its "result" header alone; its answers carry nothing.
template <class Delegate> class CatalogueRecord : public CatalogueEndpoint<Delegate> {
public:
    using Answer = typename CatalogueEndpoint<Delegate>::Answer;
    using Told = void (Delegate::*)();

protected:
    // Neither pointer may be null: the answers call through them unchecked.
    CatalogueRecord(Told succeeded, Told failed)
        : succeeded_(succeeded)
        , failed_(failed)
    {
        this->setUsesResponseCache(false);
    }

    // The error code is dropped because a Told method takes no arguments.
    Answer failure(const std::optional<std::string>&) const final
    {
        return [failed = failed_](Delegate& delegate) { (delegate.*failed)(); };
    }

private:
    Answer answerTo(const cataloguereply::Reply& reply) const final
    {
        if (!cataloguereply::readHeaders(reply).succeeded)
            return failure(std::nullopt);
        return [succeeded = succeeded_](Delegate& delegate) { (delegate.*succeeded)(); };
    }

    Told succeeded_;
    Told failed_;
};
