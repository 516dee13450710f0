#pragma once

// File permissions as an ordinary user meets them, also where the tests run as root: for the
// life of a ReadOnlyPlace, a file or folder is made read-only and this thread gives up root's
// rights to pass permissions (its other threads keep them; SQLite and the store work on the
// calling thread). Both come back at the end.

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>

namespace kq::test {

class ReadOnlyPlace {
public:
    explicit ReadOnlyPlace(std::filesystem::path path) : path_(std::move(path)) {
        struct stat status {};
        ::stat(path_.c_str(), &status);
        mode_ = status.st_mode & 07777;
        ::chmod(path_.c_str(), mode_ & ~mode_t(0222));
        if (::syscall(SYS_capget, &header_, saved_) == 0) {
            __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
            for (int capability : kPassing) lowered[capability / 32].effective &= ~(1u << (capability % 32));
            restore_ = ::syscall(SYS_capset, &header_, lowered) == 0;
        }
    }
    ~ReadOnlyPlace() {
        if (restore_) ::syscall(SYS_capset, &header_, saved_);
        ::chmod(path_.c_str(), mode_);
    }
    ReadOnlyPlace(const ReadOnlyPlace&) = delete;
    ReadOnlyPlace& operator=(const ReadOnlyPlace&) = delete;

    // Whether writing there is really refused now (a kernel that keeps the rights says no).
    bool holds() const { return ::faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) != 0; }

private:
    static constexpr int kPassing[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};
    std::filesystem::path path_;
    mode_t mode_ = 0;
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool restore_ = false;
};

} // namespace kq::test
