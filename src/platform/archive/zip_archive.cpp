#include "platform/archive/zip_archive.h"

#include "platform/archive/file_set.h"
#include "platform/archive/temporary_files.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <memory>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace archive {

namespace {

QString zipErrorText(zip_error_t* error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

[[noreturn]] void fail(const QString& text)
{
    throw ArchiveError(text.toStdString());
}

}  // namespace

void WriteZip(const QString& path, const std::vector<ZipEntry>& entries)
{
    // The archive is made in memory and then written like any other file:
    // through a temporary file of the program's own name, renamed when whole.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) {
        const QString text = zipErrorText(&error);
        zip_error_fini(&error);
        fail(QStringLiteral("Cannot create file \"%1\". %2").arg(path, text));
    }
    std::unique_ptr<zip_source_t, void (*)(zip_source_t*)> bufferOwner(buffer, zip_source_free);
    zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!zip) {
        const QString text = zipErrorText(&error);
        zip_error_fini(&error);
        fail(QStringLiteral("Cannot create file \"%1\". %2").arg(path, text));
    }
    zip_error_fini(&error);
    zip_source_keep(buffer);  // the archive's bytes stay readable after zip_close
    auto discard = [&](const QString& reason) {
        zip_discard(zip);
        fail(QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason));
    };
    for (const ZipEntry& entry : entries) {
        // The data stays owned by the caller until zip_close has run.
        zip_source_t* source = zip_source_buffer(zip, entry.data.constData(),
                                                 static_cast<zip_uint64_t>(entry.data.size()), 0);
        if (!source)
            discard(zipErrorText(zip_get_error(zip)));
        const QByteArray entryName = entry.name.toUtf8();
        const zip_int64_t index = zip_file_add(zip, entryName.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            discard(zipErrorText(zip_get_error(zip)));
        }
        if (zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) != 0)
            discard(zipErrorText(zip_get_error(zip)));
        // Unpacked files are the user's to change and everyone's to read: rw-r--r--.
        if (zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFREG | 0644) << 16) != 0)
            discard(zipErrorText(zip_get_error(zip)));
    }
    if (zip_close(zip) != 0)
        discard(zipErrorText(zip_get_error(zip)));

    QByteArray bytes;
    if (zip_source_open(buffer) != 0)
        fail(QStringLiteral("Cannot create file \"%1\". %2").arg(path, zipErrorText(zip_source_error(buffer))));
    char chunk[65536];
    for (;;) {
        const zip_int64_t read = zip_source_read(buffer, chunk, sizeof chunk);
        if (read < 0) {
            const QString text = zipErrorText(zip_source_error(buffer));
            zip_source_close(buffer);
            fail(QStringLiteral("Cannot create file \"%1\". %2").arg(path, text));
        }
        if (read == 0)
            break;
        bytes.append(chunk, static_cast<qsizetype>(read));
    }
    zip_source_close(buffer);
    WriteFileWhole(path, bytes);
}

std::vector<ZipContent> ReadZip(const QString& path)
{
    int code = 0;
    const QByteArray name = QFile::encodeName(path);
    std::unique_ptr<zip_t, int (*)(zip_t*)> zip(zip_open(name.constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code),
                                                zip_close);
    if (!zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString text = zipErrorText(&error);
        zip_error_fini(&error);
        fail(QStringLiteral("Cannot open file \"%1\". %2").arg(path, text));
    }
    std::vector<ZipContent> result;
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0)
            fail(zipErrorText(zip_get_error(zip.get())));
        ZipContent content;
        content.name = QString::fromUtf8(st.name);
        content.deflated = st.comp_method == ZIP_CM_DEFLATE;
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(zip.get(), static_cast<zip_uint64_t>(i), 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX)
            content.unixMode = static_cast<int>((attributes >> 16) & 07777);
        zip_file_t* file = zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(i), 0);
        if (!file)
            fail(zipErrorText(zip_get_error(zip.get())));
        // Read in pieces: memory follows the data there is, never the size an
        // entry declares.
        char chunk[65536];
        zip_int64_t read = 0;
        while ((read = zip_fread(file, chunk, sizeof chunk)) > 0 &&
               static_cast<zip_uint64_t>(content.data.size()) + static_cast<zip_uint64_t>(read) <= st.size)
            content.data.append(chunk, static_cast<qsizetype>(read));
        zip_fclose(file);
        if (read != 0 || static_cast<zip_uint64_t>(content.data.size()) != st.size)
            fail(QStringLiteral("Cannot read \"%1\" in \"%2\".").arg(content.name, path));
        result.push_back(std::move(content));
    }
    return result;
}

QByteArray ReadFileWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    return data;
}

namespace {

// Writes the bytes to a new temporary file beside the target and syncs it;
// answers its name. Nothing is left behind when it throws.
QString StageFile(const QString& path, const QByteArray& data)
{
    const QString temporary = TemporaryPathFor(path);
    const QByteArray temporaryName = QFile::encodeName(temporary);
    const int fd = ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        fail(QStringLiteral("Cannot create file \"%1\". %2").arg(path, SystemReason(errno)));
    auto giveUp = [&](int error) {
        ::close(fd);
        ::unlink(temporaryName.constData());
        fail(QStringLiteral("Cannot write file \"%1\". %2").arg(path, SystemReason(error)));
    };
    // The replacement keeps the permissions of the file it replaces.
    struct stat old;
    if (::stat(QFile::encodeName(path).constData(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0)
        giveUp(errno);
    const char* next = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            giveUp(errno);
        }
        next += written;
        left -= written;
    }
    if (::fsync(fd) != 0)
        giveUp(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporaryName.constData());
        fail(QStringLiteral("Cannot write file \"%1\". %2").arg(path, SystemReason(error)));
    }
    return temporary;
}

}  // namespace

void WriteFileWhole(const QString& path, const QByteArray& data)
{
    WriteFilesWhole({{path, data}});
}

FileSet StageFilesWhole(const std::vector<std::pair<QString, QByteArray>>& files)
{
    // Every file is written and synced under a temporary name before the
    // first replaces its target, so a full disk or a refused name leaves
    // all the targets as they were; every failure names the system's reason.
    std::vector<QString> staged;
    try {
        for (const auto& [path, data] : files)
            staged.push_back(StageFile(path, data));
    } catch (...) {
        for (const QString& temporary : staged)
            ::unlink(QFile::encodeName(temporary).constData());
        throw;
    }
    FileSet set;
    for (std::size_t i = 0; i < files.size(); ++i)
        set.renames.emplace_back(staged[i], files[i].first);
    return set;
}

void WriteFilesWhole(const std::vector<std::pair<QString, QByteArray>>& files)
{
    if (files.empty())
        return;
    // The files replace their targets as one set (file_set.h): a kill
    // between two renames is completed by the next reader.
    ReplaceTogether(QFileInfo(files.front().first).absolutePath(), StageFilesWhole(files));
}

}  // namespace archive
