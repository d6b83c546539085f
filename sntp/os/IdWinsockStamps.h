#pragma once
// Windows Sockets' stamps of when a datagram leaves. mstcpip.h declares them only for
// programs that require Windows 10 21H1 or later; this one starts on Windows 7, and
// asks for them at run time, where older systems refuse them. For the Windows files only.

#include <winsock2.h>
#include <mstcpip.h>

#ifndef SIO_TIMESTAMPING
#define SIO_TIMESTAMPING _WSAIOW(IOC_VENDOR, 235)
#define SIO_GET_TX_TIMESTAMP _WSAIOW(IOC_VENDOR, 234)
#define SO_TIMESTAMP_ID 0x300B
#define TIMESTAMPING_FLAG_TX 0x2
typedef struct _TIMESTAMPING_CONFIG {
  ULONG Flags;
  USHORT TxTimestampsBuffered;
} TIMESTAMPING_CONFIG;
#endif
