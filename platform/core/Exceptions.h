#pragma once

// The error kinds of the class library: every failure is one of these exceptions.
// Messages are UTF-8 text.

#include <exception>
#include <string>
#include <utility>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}

    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }

    // The kind's name, as the start-up error box names it.
    virtual const char* ClassName() const noexcept { return "Exception"; }

private:
    std::string message_;
};

#define CORVANE_EXCEPTION_KIND(Kind, Base)                                   \
    class Kind : public Base {                                               \
    public:                                                                  \
        using Base::Base;                                                    \
        const char* ClassName() const noexcept override { return #Kind; }    \
    };

// The silent abort: the default exception display shows nothing for it.
CORVANE_EXCEPTION_KIND(EAbort, Exception)
CORVANE_EXCEPTION_KIND(EConvertError, Exception)
CORVANE_EXCEPTION_KIND(EOutOfMemory, Exception)
CORVANE_EXCEPTION_KIND(ERegistryException, Exception)
CORVANE_EXCEPTION_KIND(EDatabaseError, Exception)
// Errors that the database engine reports.
CORVANE_EXCEPTION_KIND(EADSDatabaseError, EDatabaseError)

#undef CORVANE_EXCEPTION_KIND
