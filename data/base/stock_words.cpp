/*
 * Each list is built once, on its first call, from the header's words and returned by reference;
 * acquisitionWays leaves out Neuvedeno.
 */
#include "data/base/stock_words.h"

const QStringList& fond::acquisitionWays()
{
    static const QStringList ways = {Nakup, Dar, Vymena, Jiny};
    return ways;
}

const QStringList& fond::reportCategories()
{
    static const QStringList categories = {NaucnaDospeli, NaucnaDeti, KrasnaDospeli, KrasnaDeti, Zvukove, Obrazove};
    return categories;
}

const QStringList& fond::discardReasons()
{
    static const QStringList reasons = {Opotrebeni, Poskozeni, Ztrata, Duplicita, Neaktualnost, JinyDuvod};
    return reasons;
}
