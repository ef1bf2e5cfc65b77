#include "platform/archive/zip_archive.h"

#include <QFile>
#include <QSaveFile>

#include <zip.h>

#include <memory>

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
    // libzip writes into a temporary file beside the target and renames it
    // over the target in zip_close; zip_discard leaves the target alone.
    int code = 0;
    const QByteArray name = QFile::encodeName(path);
    zip_t* zip = zip_open(name.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString text = zipErrorText(&error);
        zip_error_fini(&error);
        fail(QStringLiteral("Cannot create file \"%1\". %2").arg(path, text));
    }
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
    }
    if (zip_close(zip) != 0)
        discard(zipErrorText(zip_get_error(zip)));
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
        content.data.resize(static_cast<qsizetype>(st.size));
        zip_file_t* file = zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(i), 0);
        if (!file)
            fail(zipErrorText(zip_get_error(zip.get())));
        const zip_int64_t read = zip_fread(file, content.data.data(), st.size);
        zip_fclose(file);
        if (read < 0 || static_cast<zip_uint64_t>(read) != st.size)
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

void WriteFileWhole(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
    if (file.write(data) != data.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        fail(QStringLiteral("Cannot write file \"%1\". %2").arg(path, reason));
    }
    if (!file.commit())
        fail(QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString()));
}

}  // namespace archive
