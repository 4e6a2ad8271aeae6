#pragma once

#include <exception>
#include <string>

namespace vesk {

// The error kinds of the program. The core raises them and never catches
// them; the application-wide handler shows their message.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}

    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }
    // The kind's name as the program reports it, e.g. "EConvertError".
    virtual const char* KindName() const noexcept = 0;

private:
    std::string message_;
};

// A text is not a number of the required kind.
class EConvertError final : public Exception {
public:
    using Exception::Exception;
    const char* KindName() const noexcept override { return "EConvertError"; }
};

// 0 / 0, or a conversion to integer whose value does not fit.
class EInvalidOp final : public Exception {
public:
    EInvalidOp() : Exception("Invalid floating point operation") {}
    const char* KindName() const noexcept override { return "EInvalidOp"; }
};

// A result beyond the largest finite value of its type.
class EOverflow final : public Exception {
public:
    EOverflow() : Exception("Floating point overflow") {}
    const char* KindName() const noexcept override { return "EOverflow"; }
};

// A non-zero number divided by zero.
class EDivByZero final : public Exception {
public:
    EDivByZero() : Exception("Division by zero") {}
    const char* KindName() const noexcept override { return "EDivByZero"; }
};

// An operation abandoned without a message; never shown.
class EAbort final : public Exception {
public:
    EAbort() : Exception(std::string()) {}
    const char* KindName() const noexcept override { return "EAbort"; }
};

// A window class without its stored layout.
class EResNotFound final : public Exception {
public:
    using Exception::Exception;
    const char* KindName() const noexcept override { return "EResNotFound"; }
};

} // namespace vesk
