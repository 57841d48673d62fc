#pragma once

// The kind of reactor a TcpManager owns.
enum QAMT_TYPE { QAMT_SERVER = 0, QAMT_CLIENT = 1 };
