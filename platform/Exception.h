#pragma once
// The error classes of the whole system. Every error is an exception that
// carries a message text; callers show or compare that text as it stands.

#include <stdexcept>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }
    const std::string& message() const noexcept { return Message; }

private:
    std::string Message;
};

// An operation called in the wrong state.
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

// A list index outside the list.
class EListError : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be opened for reading.
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be created or replaced.
class EFCreateError : public Exception {
public:
    using Exception::Exception;
};

// A read or write that failed or moved fewer bytes than asked.
class EWriteError : public Exception {
public:
    using Exception::Exception;
};

class EReadError : public Exception {
public:
    using Exception::Exception;
};

// Data that is not a valid picture.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// The JPEG reader's error.
class EJPEG : public EInvalidGraphic {
public:
    using EInvalidGraphic::EInvalidGraphic;
};

// Text of the system's reason for the last failed call (errno), as users read it.
std::string SystemReason(int errorNumber);
