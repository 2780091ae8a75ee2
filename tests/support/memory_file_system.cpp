/*
 * Keeps every file, folder and link as a node in one ordered map keyed by its absolute path with
 * all links already followed, the root being the key "". Resolve turns a caller's path into such a
 * key, Find looks it up, and Put creates it along with any missing parents. Each public method
 * takes the mutex before calling these private helpers, which take no lock themselves. Inodes come
 * from one counter and change whenever a file is put or replaced, so tests can see a file's
 * identity change even when its size and time stay the same.
 */
#include "support/memory_file_system.h"

#include <algorithm>
#include <vector>

namespace orvel {

namespace {

// As many links as a path may pass through before it counts as a loop.
constexpr int kMostLinks = 40;
// Every status and listing reports this same device, so inodes alone tell nodes apart.
constexpr long long kDevice = 1;

// The names of a path, last first; empty names and "." dropped.
std::vector<std::string> NamesLastFirst(std::string_view path) {
    // Example: "/a/./b/" gives {"b", "a"}, so back() is always the next name to walk.
    std::vector<std::string> names;
    std::size_t at = 0;
    // The `<=` lets the name after the last slash be read; the loop ends when `at` passes one
    // beyond the end.
    while (at <= path.size()) {
        const std::size_t slash = std::min(path.find('/', at), path.size());
        const std::string_view name = path.substr(at, slash - at);
        if (!name.empty() && name != ".") names.emplace_back(name);
        at = slash + 1;
    }
    std::reverse(names.begin(), names.end());
    return names;
}

// Keys start with "/", so "/a/b" gives "/a" and "/a" gives "", the root.
std::string ParentOf(const std::string& key) {
    return key.substr(0, key.rfind('/'));
}

class MemoryReadableFile final : public ReadableFile {
  public:
    explicit MemoryReadableFile(std::string bytes) : bytes_(std::move(bytes)) {}
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* to, std::size_t size) override {
        // Reading at or past the end yields 0 bytes, as end of file.
        if (offset >= bytes_.size()) return 0;
        const std::size_t n = std::min<std::size_t>(size, bytes_.size() - std::size_t(offset));
        std::copy_n(bytes_.data() + offset, n, to); // as pread, fine with nothing to read
        return n;
    }

  private:
    std::string bytes_;
};

} // namespace

// Example: with a link "/x" to "/a/b", the path "/x/c" becomes {"c", "x"}; "/x" is a link, so its
// target's names are pushed to give {"c", "b", "a"}, and the walk ends at "/a/b/c".
std::optional<std::string> MemoryFileSystem::Resolve(std::string path) const {
    std::vector<std::string> rest = NamesLastFirst(path);
    std::string at;
    int links = 0;
    while (!rest.empty()) {
        std::string next = at + "/" + rest.back();
        rest.pop_back();
        // Names with no node are still appended, so a path to something not yet made still
        // resolves to its key.
        const auto it = nodes_.find(next);
        if (it != nodes_.end() && it->second.kind == Node::Kind::Link) {
            // The 41st link met on one path counts as a loop.
            if (++links > kMostLinks) return std::nullopt;
            for (std::string& name : NamesLastFirst(it->second.target))
                rest.push_back(std::move(name));
            // A target is walked again from the root, and any links inside it are followed in
            // turn.
            at.clear();
            continue;
        }
        at = std::move(next);
    }
    return at;
}

const MemoryFileSystem::Node* MemoryFileSystem::Find(const std::string& path) const {
    const std::optional<std::string> key = Resolve(path);
    if (!key) return nullptr;
    const auto it = nodes_.find(*key);
    return it == nodes_.end() ? nullptr : &it->second;
}

MemoryFileSystem::Node& MemoryFileSystem::Put(const std::string& path, Node::Kind kind) {
    // value() throws when the links loop, so callers must not put through a looping path.
    const std::string key = Resolve(path).value();
    // Starts searching at 1 to skip the leading slash; for "/a/b/c" this makes "/a" and "/a/b" as
    // folders (the default kind) with fresh inodes, leaving existing ones alone.
    for (std::size_t slash = key.find('/', 1); slash != std::string::npos;
         slash = key.find('/', slash + 1))
        if (auto [it, made] = nodes_.try_emplace(key.substr(0, slash)); made)
            it->second.inode = nextInode_++;
    auto [it, made] = nodes_.try_emplace(key);
    Node& node = it->second;
    // A file put in the place of another is a new file; a folder stays itself.
    if (made || kind == Node::Kind::File || node.kind != kind) node.inode = nextInode_++;
    node.kind = kind;
    return node;
}

void MemoryFileSystem::PutFile(const std::string& path, std::string bytes, long long mtimeNs) {
    const std::lock_guard lock(mutex_);
    Node& node = Put(path, Node::Kind::File);
    node.bytes = std::move(bytes);
    node.mtimeNs = mtimeNs;
}

void MemoryFileSystem::PutFolder(const std::string& path) {
    const std::lock_guard lock(mutex_);
    Put(path, Node::Kind::Folder);
}

void MemoryFileSystem::PutFolderLink(const std::string& path, const std::string& target) {
    const std::lock_guard lock(mutex_);
    const std::string parent = Resolve(ParentOf(path)).value();
    Put(parent, Node::Kind::Folder);
    // The link is stored under the resolved parent and replaces whatever node was there; the
    // target is kept as written and only followed later by Resolve.
    nodes_[parent + "/" + std::string(FileNamePart(path))] =
        Node{Node::Kind::Link, {}, target, nextInode_++};
}

void MemoryFileSystem::SetReadOnly(const std::string& path, bool readOnly) {
    const std::lock_guard lock(mutex_);
    // Resolved keys hold no links, so the node changed here is the file or folder itself; a path
    // with no node is ignored.
    if (const Node* node = Find(path)) const_cast<Node*>(node)->readOnly = readOnly;
}

void MemoryFileSystem::FailNextWrites(int count) {
    const std::lock_guard lock(mutex_);
    failingWrites_ = count;
}

std::optional<std::string> MemoryFileSystem::Contents(const std::string& path) const {
    const std::lock_guard lock(mutex_);
    const Node* node = Find(path);
    if (!node || node->kind != Node::Kind::File) return std::nullopt;
    return node->bytes;
}

FileStatus MemoryFileSystem::Status(const std::string& path) {
    const std::lock_guard lock(mutex_);
    FileStatus status;
    if (!Resolve(path)) {
        status.kind = FileStatus::Kind::Unknown;
        return status;
    }
    // Resolve has succeeded here, so a null node means nothing exists at the path and the default
    // status is returned.
    const Node* node = Find(path);
    if (!node) return status;
    status.kind =
        node->kind == Node::Kind::File ? FileStatus::Kind::File : FileStatus::Kind::Folder;
    status.size = (long long)node->bytes.size();
    status.mtimeNs = node->mtimeNs;
    status.inode = node->inode;
    status.device = kDevice;
    return status;
}

SmallFile MemoryFileSystem::ReadSmallFile(const std::string& path, std::size_t limit) {
    const std::lock_guard lock(mutex_);
    SmallFile file;
    const Node* node = Find(path);
    // Links that go round: there is something, but it cannot be read.
    if (!node && Resolve(path)) return file;
    // Reached with a node, or with links that loop; a file of exactly `limit` bytes is still read.
    file.status = SmallFile::Outcome::Unreadable;
    if (!node || node->kind != Node::Kind::File || node->bytes.size() > limit) return file;
    file.status = SmallFile::Outcome::Read;
    file.bytes = node->bytes;
    file.size = (long long)node->bytes.size();
    file.mtimeNs = node->mtimeNs;
    file.inode = node->inode;
    file.device = kDevice;
    return file;
}

std::unique_ptr<ReadableFile> MemoryFileSystem::OpenRegular(const std::string& path) {
    const std::lock_guard lock(mutex_);
    const Node* node = Find(path);
    if (!node || node->kind != Node::Kind::File) return nullptr;
    // The reader gets its own copy of the bytes, so later writes do not change a file already
    // opened.
    return std::make_unique<MemoryReadableFile>(node->bytes);
}

FolderListing MemoryFileSystem::ListFolder(const std::string& folder) {
    const std::lock_guard lock(mutex_);
    FolderListing listing;
    const std::optional<std::string> key = Resolve(folder);
    const Node* node = key ? Find(*key) : nullptr;
    if (!node || node->kind != Node::Kind::Folder) return listing;
    listing.opened = true;
    listing.device = kDevice;
    listing.inode = std::uint64_t(node->inode);
    const std::string prefix = *key + "/";
    // Map keys are sorted, so every key under the prefix follows lower_bound in one run; "/ab"
    // sorts outside "/a/".
    for (auto it = nodes_.lower_bound(prefix); it != nodes_.end() && it->first.starts_with(prefix);
         ++it) {
        const std::string name = it->first.substr(prefix.size());
        // Keys deeper down belong to subfolders.
        if (name.find('/') != std::string::npos) continue;
        // A link is listed under its own name but sorted by what it points to; a link to nothing
        // is left out.
        const Node* entry = it->second.kind == Node::Kind::Link ? Find(it->first) : &it->second;
        if (!entry) continue;
        (entry->kind == Node::Kind::File ? listing.files : listing.folders).push_back(name);
    }
    return listing;
}

bool MemoryFileSystem::ReplaceFile(const std::string& path, const std::string& bytes) {
    const std::lock_guard lock(mutex_);
    const std::optional<std::string> key = Resolve(path);
    if (!key) return false;
    const Node* parent = Find(ParentOf(*key));
    if (!parent || parent->kind != Node::Kind::Folder) return false;
    if (const Node* old = Find(*key); old && (old->kind != Node::Kind::File || old->readOnly))
        return false;
    // Halfway through the new file: the old one stays as it was.
    if (failingWrites_ > 0) {
        --failingWrites_;
        return false;
    }
    Node& node = nodes_[*key];
    // The new node is built before the assignment, so it keeps the old file's time (0 for a new
    // file) but always gets a new inode.
    node = Node{Node::Kind::File, bytes, {}, nextInode_++, node.mtimeNs};
    return true;
}

bool MemoryFileSystem::MakeFolder(const std::string& path) {
    const std::lock_guard lock(mutex_);
    const std::optional<std::string> key = Resolve(path);
    if (!key) return false;
    // Anything already at the path, even a file, counts as success.
    if (Find(*key)) return true;
    const Node* parent = Find(ParentOf(*key));
    // Parents are not made; a missing parent folder fails.
    if (!parent || parent->kind != Node::Kind::Folder) return false;
    nodes_[*key] = Node{Node::Kind::Folder, {}, {}, nextInode_++};
    return true;
}

bool MemoryFileSystem::IsExecutable(const std::string& path) {
    // Every file in memory may be run.
    const std::lock_guard lock(mutex_);
    const Node* node = Find(path);
    return node && node->kind == Node::Kind::File;
}

} // namespace orvel
