/*
 * Supplies the message text of the network and time errors and picks the class to throw for a
 * socket error number. A socket error carries its number twice, in the text and in LastError, so
 * handlers needn't parse the message.
 */
#include "sntp/IdException.h"

#include "sntp/IdSocketErrors.h"

EIdFailedToRetreiveTimeZoneInfo::EIdFailedToRetreiveTimeZoneInfo()
    : EIdException("Failed attempting to retrieve time zone information.") {}

EIdSocketError::EIdSocketError(int lastError)
    : EIdException("Socket Error # " + std::to_string(lastError) + "\r\n" + SocketErrorText(lastError)),
      FLastError(lastError) {}

EIdNotASocket::EIdNotASocket() : EIdSocketError(Id_WSAENOTSOCK) {}

EIdCouldNotBindSocket::EIdCouldNotBindSocket()
    : EIdException("Could not bind socket. Address and port are already in use.") {}

EIdPackageSizeTooBig::EIdPackageSizeTooBig() : EIdException("Package Size Too Big.") {}

EIdNotAllBytesSent::EIdNotAllBytesSent() : EIdException("Not all bytes sent.") {}

EIdAntiFreezeOnlyOne::EIdAntiFreezeOnlyOne() : EIdException("Only one TIdAntiFreeze can exist per application.") {}

void RaiseSocketError(int lastError) {
  // EIdNotASocket derives from EIdSocketError, so a handler for the general class catches it too.
  if (lastError == Id_WSAENOTSOCK) throw EIdNotASocket();
  throw EIdSocketError(lastError);
}

std::string MessageOnOneLine(const Exception& error) {
  std::string message = error.Message();
  // The search starts over after each replacement. It ends because the new text holds no line
  // break, so each pass leaves one fewer.
  for (std::size_t at; (at = message.find("\r\n")) != std::string::npos;) message.replace(at, 2, ": ");
  return message;
}
