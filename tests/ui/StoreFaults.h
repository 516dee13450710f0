#pragma once

// Ways to make the store's writes fail under a running Keyquilt, and to end the fault again:
// SQLite's file layer told to answer every write with "disk full" (FailingWrites), and a real file
// system that is full.

#include <sys/mount.h>

#include <QString>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/store/FailingWrites.h"

namespace kq::test {

// A small file system of its own (tmpfs) mounted on a folder, which can be filled up and freed
// again. Mounting needs the right to mount (root, outside most containers): check mounted().
class SmallFileSystem {
public:
    SmallFileSystem(std::filesystem::path folder, std::size_t bytes) : folder_(std::move(folder)) {
        std::filesystem::create_directories(folder_);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) mounted_ = true;
        else why_ = std::strerror(errno);
    }
    ~SmallFileSystem() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    QString whyNot() const { return QString::fromStdString(why_); }

    // Writes a file until no byte more fits.
    void fill() {
        std::ofstream filler(folder_ / "filler", std::ios::binary);
        const std::vector<char> block(4096, 'x');
        while (filler.write(block.data(), std::streamsize(block.size()))) filler.flush();
    }
    void free() { std::filesystem::remove(folder_ / "filler"); }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string why_;
};

} // namespace kq::test
