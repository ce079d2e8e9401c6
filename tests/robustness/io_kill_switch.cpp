/*
 * Puts a layer over SQLite's default file system and registers it as the new default. Opening a
 * file pairs SQLite's handle with a real one, and the methods forward to that. Writes, truncates,
 * syncs and deletes first pass through one shared counter, which can end the process; reads, locks
 * and queries are not counted. Install before opening the databases to be watched, then arm to
 * restart the count. The state is plain globals without locking.
 */
#include "io_kill_switch.h"

#include <signal.h>
#include <sqlite3.h>

#include <cstring>

#include "shell/sqlite_store.h"

namespace robust {
namespace {

// Null until the layer is installed, so it also serves as the installed flag.
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;
long g_kill_at = 0;
long g_seen = 0;
bool g_fail_reads = false;

// Counts before comparing: with a kill at 3, two operations go through and the third never starts.
// SIGKILL cannot be caught, so no destructor or rollback runs. At 0 it only counts.
void step() {
    ++g_seen;
    if (g_kill_at > 0 && g_seen == g_kill_at) raise(SIGKILL);
}

// SQLite allocates this struct and knows it only as a sqlite3_file, so base must stay the first
// member for the casts to hold.
struct File {
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* real_of(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

// Frees the real handle that v_open allocated; the File around it is SQLite's own memory.
int x_close(sqlite3_file* f) {
    sqlite3_file* r = real_of(f);
    int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
    sqlite3_free(r);
    return rc;
}
int x_read(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
    if (g_fail_reads) return SQLITE_IOERR_READ;
    return real_of(f)->pMethods->xRead(real_of(f), buf, n, off);
}
int x_write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    step();
    return real_of(f)->pMethods->xWrite(real_of(f), buf, n, off);
}
int x_truncate(sqlite3_file* f, sqlite3_int64 size) {
    step();
    return real_of(f)->pMethods->xTruncate(real_of(f), size);
}
int x_sync(sqlite3_file* f, int flags) {
    step();
    return real_of(f)->pMethods->xSync(real_of(f), flags);
}
int x_file_size(sqlite3_file* f, sqlite3_int64* size) { return real_of(f)->pMethods->xFileSize(real_of(f), size); }
int x_lock(sqlite3_file* f, int l) { return real_of(f)->pMethods->xLock(real_of(f), l); }
int x_unlock(sqlite3_file* f, int l) { return real_of(f)->pMethods->xUnlock(real_of(f), l); }
int x_check_reserved(sqlite3_file* f, int* out) { return real_of(f)->pMethods->xCheckReservedLock(real_of(f), out); }
int x_control(sqlite3_file* f, int op, void* arg) { return real_of(f)->pMethods->xFileControl(real_of(f), op, arg); }
int x_sector(sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); }
int x_device(sqlite3_file* f) { return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f)); }

// Version 1 methods only: no memory-mapped I/O or shared memory, which the
// store's rollback journal never needs.
const sqlite3_io_methods kMethods = {
    1, x_close, x_read, x_write, x_truncate, x_sync, x_file_size, x_lock, x_unlock, x_check_reserved, x_control,
    x_sector, x_device, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

int v_open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out_flags) {
    auto* file = reinterpret_cast<File*>(f);
    // SQLite calls xClose after a failed open if pMethods is set, so it stays null until the real
    // file is open.
    file->base.pMethods = nullptr;
    // The real file system states how much room its handle needs, which is unrelated to the size
    // of File.
    file->real = static_cast<sqlite3_file*>(sqlite3_malloc(g_real->szOsFile));
    if (!file->real) return SQLITE_NOMEM;
    std::memset(file->real, 0, static_cast<std::size_t>(g_real->szOsFile));
    int rc = g_real->xOpen(g_real, name, file->real, flags, out_flags);
    if (rc != SQLITE_OK) {
        // A failed xOpen may still have set its methods, and then the handle must be closed before
        // its memory goes.
        if (file->real->pMethods) file->real->pMethods->xClose(file->real);
        sqlite3_free(file->real);
        file->real = nullptr;
        return rc;
    }
    file->base.pMethods = &kMethods;
    return SQLITE_OK;
}
int v_delete(sqlite3_vfs*, const char* name, int sync_dir) {
    step();  // deleting the journal is the moment a save commits
    return g_real->xDelete(g_real, name, sync_dir);
}
int v_access(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int v_full(sqlite3_vfs*, const char* name, int n, char* out) { return g_real->xFullPathname(g_real, name, n, out); }

}  // namespace

void arm_io_kill_switch(long kill_at) {
    g_kill_at = kill_at;
    g_seen = 0;
}

void install_io_kill_switch() {
    // A second install would find this layer as the default and make it forward to itself without
    // end.
    if (g_real) return;
    g_real = sqlite3_vfs_find(nullptr);
    // The copy keeps the real entries for what is not replaced below, such as randomness and
    // sleeping.
    g_vfs = *g_real;
    g_vfs.iVersion = 1;
    // SQLite reserves this many bytes per open file, so it must cover the whole File.
    g_vfs.szOsFile = sizeof(File);
    g_vfs.zName = "kill-switch";
    g_vfs.pAppData = nullptr;
    g_vfs.xOpen = v_open;
    g_vfs.xDelete = v_delete;
    g_vfs.xAccess = v_access;
    g_vfs.xFullPathname = v_full;
    sqlite3_vfs_register(&g_vfs, 1);
    // The store's own file steps share the counter, so a kill number can land on either kind.
    shell::SqliteStore::set_file_step_hook(step);
}

long io_operations_seen() { return g_seen; }

void fail_io_reads(bool on) { g_fail_reads = on; }

}  // namespace robust
