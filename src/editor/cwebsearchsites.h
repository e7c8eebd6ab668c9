#pragma once

#include <QString>

// Where the item editor's web image search goes: the base address (scheme and host) of each
// searched site, the picture hosts of the two collectables sites, and the web search engine's
// home page that the address field starts with. They live here and nowhere else. Environment
// variables override them for a run (SHELFKEEP_SEARCH_AUCTION, SHELFKEEP_SEARCH_BOOKSHOP,
// SHELFKEEP_SEARCH_COLLECTABLES, SHELFKEEP_SEARCH_CATALOGUE, SHELFKEEP_SEARCH_COLLECTABLES_IMAGES,
// SHELFKEEP_SEARCH_CATALOGUE_IMAGES, SHELFKEEP_SEARCH_HOME); tests set them directly.
class CWebSearchSites
{
public:
    enum Site {
        Auction,
        Bookshop,
        CollectablesAuction,
        Catalogue,
        // Host names only (no scheme): where the two collectables sites keep their pictures.
        CollectablesImages,
        CatalogueImages,
        HomePage,
        SiteCount
    };

    static QString address(Site site);
    // An empty address restores the default.
    static void setAddress(Site site, const QString &address);
};
