/*
 * Builds the list of selectable coordinate systems from PROJ's database once, and searches such a
 * list by code or name. ReadCatalog asks PROJ for the non-deprecated 2D geographic and projected
 * systems of every authority. It turns each into a code such as "EPSG:4326" plus a name and sorts
 * the list. CoordinateSystemCatalog keeps that list in a function-local static for the rest of the
 * process. SearchCatalog returns positions into whatever list it is given, exact code matches
 * first.
 */
#include "platform/gis/cs_catalog.h"

#include <proj.h>

#include <QStringList>

#include <algorithm>
#include <memory>

namespace gis {

namespace {

std::vector<CatalogSystem> ReadCatalog()
{
    std::vector<CatalogSystem> systems;
    // A context of its own: PROJ's default one is not meant to be shared with GDAL's threads.
    const auto destroy = [](PJ_CONTEXT* c) { proj_context_destroy(c); };
    std::unique_ptr<PJ_CONTEXT, decltype(destroy)> context(proj_context_create(), destroy);
    if (!context)
        return systems;
    PROJ_CRS_LIST_PARAMETERS* params = proj_get_crs_list_parameters_create();
    const PJ_TYPE types[] = {PJ_TYPE_GEOGRAPHIC_2D_CRS, PJ_TYPE_PROJECTED_CRS};
    params->types = types;
    params->typesCount = 2;
    params->allow_deprecated = 0;
    int count = 0;
    // A null authority asks for every authority; count receives the number of entries returned.
    PROJ_CRS_INFO** list = proj_get_crs_info_list_from_database(context.get(), nullptr, params, &count);
    proj_get_crs_list_parameters_destroy(params);
    if (!list)
        return systems;
    systems.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const PROJ_CRS_INFO& info = *list[i];
        // Entries lacking an authority, a code or a name are left out.
        if (!info.auth_name || !info.code || !info.name)
            continue;
        systems.push_back({QStringLiteral("%1:%2").arg(QString::fromUtf8(info.auth_name), QString::fromUtf8(info.code)),
                           QString::fromUtf8(info.name), info.type == PJ_TYPE_PROJECTED_CRS});
    }
    proj_crs_info_list_destroy(list);

    const auto key = [](const CatalogSystem& s) {
        const qsizetype colon = s.code.indexOf(QLatin1Char(':'));
        const QString authority = s.code.left(colon);
        bool numeric = false;
        const long long number = s.code.mid(colon + 1).toLongLong(&numeric);
        // Sort key: EPSG before any other authority, then the authority name, then numeric codes
        // before non-numeric ones, then the number, then the full code. EPSG:4326 thus precedes
        // EPSG:32601, though "32601" sorts first as text, and ESRI:102022 follows every EPSG code.
        return std::make_tuple(authority != QLatin1String("EPSG"), authority, !numeric, number, s.code);
    };
    // A stable sort keeps the database's order among entries with equal keys.
    std::stable_sort(systems.begin(), systems.end(),
                     [&key](const CatalogSystem& a, const CatalogSystem& b) { return key(a) < key(b); });
    return systems;
}

}  // namespace

const std::vector<CatalogSystem>& CoordinateSystemCatalog()
{
    static const std::vector<CatalogSystem> catalog = ReadCatalog();
    return catalog;
}

std::vector<int> SearchCatalog(const std::vector<CatalogSystem>& systems, const QString& query)
{
    const QString whole = query.trimmed();
    const QStringList words = whole.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::vector<int> exact;
    std::vector<int> others;
    for (std::size_t i = 0; i < systems.size(); ++i) {
        const CatalogSystem& s = systems[i];
        const int position = static_cast<int>(i);
        // A query such as "epsg:4326" or "4326" is an exact match; the bare-number form is
        // compared with the part after the colon, letter case included.
        if (!whole.isEmpty() && (s.code.compare(whole, Qt::CaseInsensitive) == 0 ||
                                 s.code.section(QLatin1Char(':'), 1) == whole)) {
            exact.push_back(position);
            continue;
        }
        // all_of over an empty word list is true, so an empty or blank query matches every system.
        const bool all = std::all_of(words.begin(), words.end(), [&s](const QString& word) {
            return s.code.contains(word, Qt::CaseInsensitive) || s.name.contains(word, Qt::CaseInsensitive);
        });
        if (all)
            others.push_back(position);
    }
    exact.insert(exact.end(), others.begin(), others.end());
    return exact;
}

}  // namespace gis
