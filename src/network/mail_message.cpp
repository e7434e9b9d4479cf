// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/mail_message.h"

#include <QStringList>

#include <mutex>

#include "common/text_codec.h"

// GLib's D-Bus headers name a member "signals", which Qt defines as a word.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

namespace velmara {

namespace {

void initGMime() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// Owns one GObject reference.
template <class T>
struct GRef {
    T* p = nullptr;
    explicit GRef(T* ptr) : p(ptr) {}
    ~GRef() {
        if (p) g_object_unref(p);
    }
    GRef(const GRef&) = delete;
    GRef& operator=(const GRef&) = delete;
};

// The bytes of a part's content with its transfer encoding undone.
QByteArray decodedContent(GMimePart* part) {
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content) return {};
    GRef<GMimeStream> out(g_mime_stream_mem_new());
    if (g_mime_data_wrapper_write_to_stream(content, out.p) < 0) return {};
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.p));
    return QByteArray(reinterpret_cast<const char*>(bytes->data),
                      static_cast<qsizetype>(bytes->len));
}

// The text of a text part. The declared charset is converted by GLib's
// iconv under GMime's name for it; a part without one (or with one that
// cannot be converted) is read as UTF-8 when it is valid UTF-8 and as
// Windows-1251 otherwise, the code page such mail comes in.
QString partText(GMimeTextPart* part) {
    const QByteArray bytes = decodedContent(GMIME_PART(part));
    const char* declared = g_mime_text_part_get_charset(part);
    if (declared && *declared) {
        const char* charset = g_mime_charset_iconv_name(declared);
        gsize written = 0;
        GError* error = nullptr;
        gchar* utf8 =
            g_convert(bytes.constData(), bytes.size(), "UTF-8", charset, nullptr, &written, &error);
        if (utf8) {
            QString text = QString::fromUtf8(utf8, static_cast<qsizetype>(written));
            g_free(utf8);
            return text;
        }
        g_clear_error(&error);
    }
    if (g_utf8_validate(bytes.constData(), bytes.size(), nullptr)) return QString::fromUtf8(bytes);
    return decodeCp1251(bytes);
}

bool isAttachment(GMimeObject* object) {
    const char* disposition = g_mime_object_get_disposition(object);
    return disposition && g_ascii_strcasecmp(disposition, GMIME_DISPOSITION_ATTACHMENT) == 0;
}

bool isPlainText(GMimeObject* object) {
    GMimeContentType* type = g_mime_object_get_content_type(object);
    return GMIME_IS_TEXT_PART(object) && g_mime_content_type_is_type(type, "text", "plain");
}

void collectTexts(GMimeObject* object, QStringList& texts) {
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart* multi = GMIME_MULTIPART(object);
        const int count = g_mime_multipart_get_count(multi);
        GMimeContentType* type = g_mime_object_get_content_type(object);
        if (g_mime_content_type_is_type(type, "multipart", "alternative")) {
            // One content in several forms: the plain text when there is one,
            // otherwise the first form that has text.
            for (int i = 0; i < count; ++i) {
                GMimeObject* child = g_mime_multipart_get_part(multi, i);
                if (isPlainText(child)) {
                    texts.push_back(partText(GMIME_TEXT_PART(child)));
                    return;
                }
            }
            for (int i = 0; i < count; ++i) {
                QStringList found;
                collectTexts(g_mime_multipart_get_part(multi, i), found);
                if (!found.isEmpty()) {
                    texts += found;
                    return;
                }
            }
            return;
        }
        for (int i = 0; i < count; ++i)
            collectTexts(g_mime_multipart_get_part(multi, i), texts);
        return;
    }
    if (GMIME_IS_TEXT_PART(object) && !isAttachment(object)) {
        texts.push_back(partText(GMIME_TEXT_PART(object)));
    }
}

}  // namespace

std::vector<MailText> readMailMessage(const QByteArray& raw, QDate fallbackDate) {
    return parseMailMessage(raw, fallbackDate).texts;
}

MailMessage parseMailMessage(const QByteArray& raw, QDate fallbackDate) {
    initGMime();
    GRef<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(raw.constData(), static_cast<size_t>(raw.size())));
    GRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.p));
    GRef<GMimeMessage> message(g_mime_parser_construct_message(parser.p, nullptr));
    if (!message.p) return {};

    QDate date = fallbackDate;
    if (GDateTime* d = g_mime_message_get_date(message.p)) {
        // The day as the sender wrote it, in the sender's own time zone.
        const QDate written(g_date_time_get_year(d), g_date_time_get_month(d),
                            g_date_time_get_day_of_month(d));
        if (written.isValid()) date = written;
    }
    QStringList texts;
    if (GMimeObject* body = g_mime_message_get_mime_part(message.p)) collectTexts(body, texts);

    MailMessage out;
    if (const char* id = g_mime_message_get_message_id(message.p)) {
        out.messageId = QString::fromUtf8(id).trimmed();
    }
    for (const QString& t : texts) {
        if (!t.trimmed().isEmpty()) out.texts.push_back(MailText{date, t});
    }
    return out;
}

}  // namespace velmara
