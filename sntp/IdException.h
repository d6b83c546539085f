#pragma once
// Every error the program raises belongs to one hierarchy rooted in Exception,
// so one handler can show any of them by its message.

#include <exception>
#include <string>

class Exception : public std::exception {
public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}
  const std::string& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FMessage.c_str(); }

private:
  std::string FMessage;
};

// The message with its line breaks ("Socket Error # 11001\r\nHost not found.") as ": ".
std::string MessageOnOneLine(const Exception& error);

// A value that can't be converted (a text that isn't a number, a time that can't be encoded).
class EConvertError : public Exception {
public:
  using Exception::Exception;
};

// Errors of the network and time helpers.
class EIdException : public Exception {
public:
  using Exception::Exception;
};

class EIdFailedToRetreiveTimeZoneInfo : public EIdException {
public:
  EIdFailedToRetreiveTimeZoneInfo();
};

// A socket or resolver failure, numbered as Windows Sockets numbers it on every platform.
class EIdSocketError : public EIdException {
public:
  explicit EIdSocketError(int lastError);
  int LastError() const noexcept { return FLastError; }

private:
  int FLastError;
};

class EIdNotASocket : public EIdSocketError {
public:
  EIdNotASocket();
};

class EIdCouldNotBindSocket : public EIdException {
public:
  EIdCouldNotBindSocket();
};

class EIdPackageSizeTooBig : public EIdException {
public:
  EIdPackageSizeTooBig();
};

class EIdNotAllBytesSent : public EIdException {
public:
  EIdNotAllBytesSent();
};

class EIdAntiFreezeOnlyOne : public EIdException {
public:
  EIdAntiFreezeOnlyOne();
};

// Network Time Security couldn't be had: the key exchange failed or was refused (its
// message says why in words), or the cipher library failed.
class EIdNtsError : public EIdException {
public:
  using EIdException::EIdException;
};

// An NTS key exchange that got no answer within its time limit.
class EIdNtsTimedOut : public EIdNtsError {
public:
  using EIdNtsError::EIdNtsError;
};

// A web server's time couldn't be had over HTTPS: the connection, the proxy, TLS, or
// an answer without a usable Date header (the message says which in words).
class EIdWebTimeError : public EIdException {
public:
  using EIdException::EIdException;
};

// A web server, or the proxy before it, that didn't answer within the time limit.
class EIdWebTimedOut : public EIdWebTimeError {
public:
  using EIdWebTimeError::EIdWebTimeError;
};

// No server of the text could be reached, all alike (offline, or NTS blocked): the
// message says what it seems to be and what to do, then what failed.
class EIdNotReached : public EIdException {
public:
  using EIdException::EIdException;
};

// A sync that set nothing for a reason the person must see: a list of servers gave no
// time that more than half of them agree on (the message says how many agreed, and
// what each said), or the system didn't let the clock be set (the message says why,
// and the way to the right).
class EIdSyncRefused : public EIdException {
public:
  using EIdException::EIdException;
};

// Raises the socket error for a Windows Sockets number, as its most specific class.
[[noreturn]] void RaiseSocketError(int lastError);
