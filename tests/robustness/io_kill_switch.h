#pragma once
// A kill switch on the store's file operations, for a child process: every
// write, sync, truncate and delete SQLite makes goes through a thin layer
// over the default file system that counts it and, at the chosen one, kills
// the process (SIGKILL) just before it happens. So kills land at every step
// of a save, not only where a timer happens to fall. The store's own file
// steps outside SQLite (moving a damaged file aside) count the same way.
namespace robust {

// Installs the layer as the default for every database opened from now on.
void install_io_kill_switch();
// Counts afresh from now on; kill_at > 0: the kill_at-th operation from now kills.
void arm_io_kill_switch(long kill_at);
long io_operations_seen();
// While on, every read SQLite makes fails with an I/O error.
void fail_io_reads(bool on);

}  // namespace robust
