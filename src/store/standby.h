#pragma once

#include <QString>
#include <optional>

namespace store {

class ReceiptConnection;

// Whether the server commits each receipt on a synchronous standby as well before it answers
// (synchronous_standby_names set, synchronous_commit on, remote_write or remote_apply): then a
// receipt acknowledged is not lost with the primary's disk. Nothing for a store that is no
// server, or a server that cannot be asked.
std::optional<bool> standbyProtects(ReceiptConnection& connection);

// How "系统设置" says it: "双机热备：已启用", "双机热备：未启用：服务器故障时可能丢失最近的收据";
// empty for a store that is no server.
QString standbyText(const std::optional<bool>& protects);

} // namespace store
