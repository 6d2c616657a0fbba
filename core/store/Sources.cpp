/*
 * Builds the thirteen sources' store section names once, on the first call, and returns the same
 * array to every caller. Entries run in page order, so index GoldSource is "Altın". The first
 * source's stamp section has no word before "Son Güncelleme".
 */
#include "core/store/Sources.h"

const std::array<StoreSource, SourceCount> &StoreSources()
{
    static const std::array<StoreSource, SourceCount> sources{{
        {u"Merkez Bankası", u"Son Güncelleme"},
        {u"Serbest Piyasa", u"SerbestPiyasa Son Güncelleme"},
        {u"ŞekerBank", u"ŞekerBank Son Güncelleme"},
        {u"AkBank", u"AkBank Son Güncelleme"},
        {u"İşBank", u"İşBank Son Güncelleme"},
        {u"Garanti", u"Garanti Son Güncelleme"},
        {u"YapıKredi", u"YapıKredi Son Güncelleme"},
        {u"Ziraat", u"Ziraat Son Güncelleme"},
        {u"Teb", u"Teb Son Güncelleme"},
        {u"HalkBank", u"HalkBank Son Güncelleme"},
        {u"VakıfBank", u"VakıfBank Son Güncelleme"},
        {u"FinansBank", u"FinansBank Son Güncelleme"},
        {u"Altın", u"Altın Son Güncelleme"},
    }};
    return sources;
}
