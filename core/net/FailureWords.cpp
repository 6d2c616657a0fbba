/*
 * Turns each HttpError kind into the short Turkish phrase a user sees after a failed download;
 * only the Status kind puts its number into the words.
 */
#include "core/net/FailureWords.h"

QString DownloadFailureWords(HttpError::Kind kind, int status)
{
    using Kind = HttpError::Kind;
    switch (kind) {
    case Kind::NoConnection: return QStringLiteral("bağlantı kurulamadı");
    case Kind::NoAnswer: return QStringLiteral("sunucu yanıt vermedi");
    case Kind::BadAnswer: return QStringLiteral("sunucunun yanıtı anlaşılamadı");
    case Kind::CutShort: return QStringLiteral("sayfa yarım geldi");
    // status fills %1, so a 404 answer reads "sunucu hata verdi (HTTP 404)".
    case Kind::Status: return QStringLiteral("sunucu hata verdi (HTTP %1)").arg(status);
    case Kind::TooLarge: return QStringLiteral("sayfa çok büyük");
    case Kind::TooSlow: return QStringLiteral("sunucu çok yavaş");
    case Kind::TimeUp: return QStringLiteral("güncelleme için ayrılan süre doldu");
    case Kind::Stopped: return QStringLiteral("durduruldu");
    case Kind::Proxy: return QStringLiteral("sistemin vekil sunucusuna (proxy) bağlanılamadı");
    case Kind::ProxyLogin: return QStringLiteral("sistemin vekil sunucusu (proxy) kullanıcı adı ve parola istiyor");
    }
    // Reached only for a value outside the listed kinds, since each listed kind returns inside the
    // switch.
    return QStringLiteral("sayfa indirilemedi");
}
