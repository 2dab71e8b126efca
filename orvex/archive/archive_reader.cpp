#include "orvex/archive/archive_reader.h"

#include "orvex/text/ascii_lower.h"
#include "orvex/archive/private/iso_reserved_fields.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstring>
#include <locale.h>
#include <utility>
#include <vector>

namespace orvex {

namespace {

constexpr std::size_t block_size = 65536;

// libarchive's text for the last failure, or `fallback` when it has none.
std::string failure_text(struct archive* handle, const char* fallback)
{
    const char* text = handle != nullptr ? archive_error_string(handle) : nullptr;
    return text != nullptr && text[0] != '\0' ? std::string(text) : std::string(fallback);
}

// libarchive turns entry names into the calling thread's character set, and
// in the "C" locale a program starts in, it drops every name that is not
// plain ASCII (a zip entry flagged as UTF-8, any 7-Zip or Joliet name). For
// the span of a libarchive call that reads names, the thread uses UTF-8,
// the form file names take here.
class Utf8Names {
public:
    Utf8Names()
    {
        static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (utf8 != static_cast<locale_t>(nullptr)) {
            previous = uselocale(utf8);
        }
    }
    ~Utf8Names()
    {
        if (previous != static_cast<locale_t>(nullptr)) {
            uselocale(previous);
        }
    }
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;

private:
    locale_t previous = static_cast<locale_t>(nullptr);
};

} // namespace

struct ArchiveReader::Impl {
    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    // The handle goes first: it may still hold a pointer into the buffer.
    ~Impl()
    {
        if (archive != nullptr) {
            archive_read_free(archive);
        }
    }

    struct archive* archive = nullptr;
    ByteReader source;
    // Allocated on the first read and kept in place while the archive is
    // open: libarchive holds a pointer into it.
    std::vector<unsigned char> buffer;
    bool has_entry = false;
    // The current entry's size is told.
    bool size_known = false;
};

namespace {

la_ssize_t read_callback(struct archive*, void* client, const void** block)
{
    auto* impl = static_cast<ArchiveReader::Impl*>(client);
    if (impl->buffer.empty()) {
        impl->buffer.assign(block_size, 0);
    }
    *block = impl->buffer.data();
    const long got = impl->source ? impl->source(impl->buffer.data(), block_size) : -1;
    if (got < 0) {
        return -1;
    }
    return std::min<long>(got, static_cast<long>(block_size));
}

// The kinds that game packages, original files and the kit's updates come
// in, each read inside this process. libarchive's "all" would also hand a
// stream that merely begins like an lrzip, lzop or grzip one (a hostile
// ".zip", say) to that program found through PATH, and it falls back on
// the gzip, bzip2 or xz program for a compression whose library it was
// built without: such a compression is left out instead.
void support_known_kinds(struct archive* handle)
{
    if (archive_zlib_version() != nullptr) {
        archive_read_support_filter_gzip(handle);
    }
    if (archive_bzlib_version() != nullptr) {
        archive_read_support_filter_bzip2(handle);
    }
    if (archive_liblzma_version() != nullptr) {
        archive_read_support_filter_xz(handle);
        archive_read_support_filter_lzma(handle);
    }
    if (archive_libzstd_version() != nullptr) {
        archive_read_support_filter_zstd(handle);
    }
    archive_read_support_format_zip(handle);
    archive_read_support_format_7zip(handle);
    archive_read_support_format_rar(handle);
    archive_read_support_format_rar5(handle);
    archive_read_support_format_tar(handle);
    archive_read_support_format_iso9660(handle);
    // An empty file reads as an archive without entries, as before.
    archive_read_support_format_empty(handle);
}

} // namespace

ArchiveReader::ArchiveReader() : impl(std::make_unique<Impl>()) {}

ArchiveReader::~ArchiveReader() = default;

void ArchiveReader::start_fresh(bool iso_only)
{
    std::unique_ptr<Impl> old = std::exchange(impl, std::make_unique<Impl>());
    old.reset();
    impl->archive = archive_read_new();
    if (impl->archive == nullptr) {
        return;
    }
    if (iso_only) {
        archive_read_support_format_iso9660(impl->archive);
    } else {
        support_known_kinds(impl->archive);
    }
}

bool ArchiveReader::opened(int result, const char* fallback)
{
    if (result == ARCHIVE_OK) {
        return true;
    }
    error = failure_text(impl->archive, fallback);
    return false;
}

bool ArchiveReader::open_file(const std::string& path)
{
    // Some formats read names while they open.
    const Utf8Names utf8;
    start_fresh(false);
    if (impl->archive == nullptr) {
        return opened(ARCHIVE_FATAL, "cannot open");
    }
    return opened(archive_read_open_filename(impl->archive, path.c_str(), block_size), "cannot open");
}

bool ArchiveReader::open_stream(ByteReader source)
{
    const Utf8Names utf8;
    start_fresh(false);
    impl->source = std::move(source);
    if (impl->archive == nullptr) {
        return opened(ARCHIVE_FATAL, "not an archive");
    }
    return opened(archive_read_open(impl->archive, impl.get(), nullptr, read_callback, nullptr),
                  "not an archive");
}

bool ArchiveReader::open_iso_stream(ByteReader source)
{
    const Utf8Names utf8;
    start_fresh(true);
    impl->source = reserved_fields_cleared(std::move(source));
    if (impl->archive == nullptr) {
        return opened(ARCHIVE_FATAL, "not an ISO 9660 image");
    }
    return opened(archive_read_open(impl->archive, impl.get(), nullptr, read_callback, nullptr),
                  "not an ISO 9660 image");
}

bool ArchiveReader::next(Entry& entry)
{
    if (impl->archive == nullptr) {
        return false;
    }
    struct archive_entry* header = nullptr;
    const Utf8Names utf8;
    const int result = archive_read_next_header(impl->archive, &header);
    if (result == ARCHIVE_EOF) {
        return false;
    }
    if (result < ARCHIVE_WARN || header == nullptr) {
        error = failure_text(impl->archive, "damaged archive");
        return false;
    }
    const char* name = archive_entry_pathname(header);
    entry.name = name != nullptr ? name : "";
    std::replace(entry.name.begin(), entry.name.end(), '\\', '/');
    entry.size = archive_entry_size_is_set(header) != 0 ? archive_entry_size(header) : -1;
    const auto type = archive_entry_filetype(header);
    entry.folder = type == AE_IFDIR;
    entry.odd = (type != AE_IFDIR && type != AE_IFREG) || archive_entry_hardlink(header) != nullptr ||
                archive_entry_symlink(header) != nullptr;
    entry.perm = static_cast<std::uint32_t>(archive_entry_perm(header));
    impl->has_entry = true;
    impl->size_known = entry.size >= 0;
    return true;
}

std::int64_t ArchiveReader::read(unsigned char* destination, std::size_t count)
{
    if (impl->archive == nullptr || !impl->has_entry) {
        return -1;
    }
    const la_ssize_t got = archive_read_data(impl->archive, destination, count);
    if (got >= 0) {
        return got;
    }
    error = failure_text(impl->archive, "damaged entry");
    return -1;
}

ByteReader ArchiveReader::entry_stream()
{
    return [this](unsigned char* destination, unsigned long count) -> long {
        const std::int64_t got = read(destination, count);
        return got < 0 ? -1 : static_cast<long>(got);
    };
}

std::string ArchiveReader::format_name() const
{
    const char* name = impl->archive != nullptr ? archive_format_name(impl->archive) : nullptr;
    return name != nullptr ? name : "";
}

std::int64_t ArchiveReader::packed_bytes_read() const
{
    // A handle whose open failed has no filter and says -1.
    return impl->archive != nullptr ? std::max<std::int64_t>(archive_filter_bytes(impl->archive, -1), 0) : 0;
}

bool ArchiveReader::skip_unpacks() const
{
    if (impl->archive == nullptr || !impl->has_entry) {
        return false;
    }
    // The first filter is the input itself; any other unpacks.
    if (archive_filter_count(impl->archive) > 1) {
        return true;
    }
    switch (archive_format(impl->archive) & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_7ZIP:
    case ARCHIVE_FORMAT_RAR:
    case ARCHIVE_FORMAT_RAR_V5:
        return true;
    default:
        return !impl->size_known;
    }
}

bool archives_supported()
{
    return true;
}

bool is_archive_name(const std::string& name)
{
    if (name.size() < 3) {
        return false;
    }
    static const char* const endings[] = {".zip", ".7z",     ".rar",    ".tar", ".tgz", ".tar.gz",
                                          ".tar.xz", ".txz", ".gz", ".xz", ".iso"};
    const std::string lower = ascii_lower(name);
    return std::any_of(std::begin(endings), std::end(endings),
                       [&lower](const char* ending) { return lower.ends_with(ending); });
}

namespace {

constexpr std::size_t head_size = 65536;
constexpr std::size_t descriptor_size = 2048;
constexpr std::size_t first_descriptor = 32768;

struct ClearedState {
    ByteReader source;
    std::vector<unsigned char> head;
    std::uint64_t pos = 0;
};

void clear_primary_descriptor(unsigned char* descriptor)
{
    descriptor[7] = 0;
    std::memset(descriptor + 72, 0, 8);
    std::memset(descriptor + 88, 0, 32);
    descriptor[882] = 0;
    std::memset(descriptor + 1395, 0, descriptor_size - 1395);
}

} // namespace

ByteReader reserved_fields_cleared(ByteReader source)
{
    auto state = std::make_shared<ClearedState>();
    state->source = std::move(source);
    state->head.assign(head_size, 0);
    std::size_t got = 0;
    while (got < head_size) {
        const long n = state->source ? state->source(state->head.data() + got, head_size - got) : -1;
        // An error ends the head like the end of the data; a source that
        // keeps failing says so again at the next read after the head.
        if (n <= 0) {
            break;
        }
        got += std::min<std::size_t>(static_cast<std::size_t>(n), head_size - got);
    }
    state->head.resize(got);

    for (std::size_t at = first_descriptor; at + descriptor_size <= got; at += descriptor_size) {
        unsigned char* descriptor = state->head.data() + at;
        if (std::memcmp(descriptor + 1, "CD001", 5) != 0 || descriptor[0] == 255) {
            break;
        }
        if (descriptor[0] == 1) {
            clear_primary_descriptor(descriptor);
        }
    }

    return [state](unsigned char* destination, unsigned long count) -> long {
        if (state->pos < state->head.size()) {
            const auto take = static_cast<unsigned long>(
                std::min<std::uint64_t>(count, state->head.size() - state->pos));
            std::memcpy(destination, state->head.data() + state->pos, take);
            state->pos += take;
            return static_cast<long>(take);
        }
        if (!state->source) {
            return -1;
        }
        return state->source(destination, count);
    };
}

} // namespace orvex
