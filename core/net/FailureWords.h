#pragma once
#include "core/net/HttpClient.h"

#include <QString>

// Why a download failed, in a few Turkish words for the user, as a run's failure
// line ends: "Son güncelleme başarısız (12:00:00): <words>." status is used for
// HttpError::Kind::Status only.
QString DownloadFailureWords(HttpError::Kind kind, int status);
inline QString DownloadFailureWords(const HttpError &error) { return DownloadFailureWords(error.kind(), error.status()); }
