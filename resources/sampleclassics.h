#pragma once

// The sample collection that a new user finds in the database manager: well-known novels that
// are in the public domain, described by their first edition (so none carries an ISBN: the
// numbers came long after). Lists inside a text are separated by "|"; genre names are values of
// the standard template's Genre field, country and language names values of its own lists.
// The build turns this table into the collection (makesamples.cpp); the tests read it too.

namespace SampleClassics {

// Names of the collection file, of the collection and of its picture captions.
constexpr const char *baseName = "classics";
constexpr const char *collectionName = "Classics";
constexpr const char *coverCaption = "Cover";

struct Author
{
    const char *name; // first names, a blank and the last name
    int born[3]; // year, month, day
    int died[3];
    int gender; // 0 female, 1 male
    const char *country;
};

struct Book
{
    const char *title;
    const char *authors;
    int year; // of the first edition
    const char *publisher; // of the first edition
    const char *isbn; // empty: the edition has none
    const char *language;
    const char *country;
    const char *genres;
    const char *plot;
    const char *colour; // of the cover
};

// clang-format off
const Author authors[] = {
    {"Jane Austen",            {1775, 12, 16}, {1817, 7, 18},  0, "United Kingdom"},
    {"Charles Dickens",        {1812, 2, 7},   {1870, 6, 9},   1, "United Kingdom"},
    {"Herman Melville",        {1819, 8, 1},   {1891, 9, 28},  1, "United States"},
    {"Leo Tolstoy",            {1828, 9, 9},   {1910, 11, 20}, 1, "Russia"},
    {"Mark Twain",             {1835, 11, 30}, {1910, 4, 21},  1, "United States"},
    {"Mary Shelley",           {1797, 8, 30},  {1851, 2, 1},   0, "United Kingdom"},
    {"Bram Stoker",            {1847, 11, 8},  {1912, 4, 20},  1, "Ireland"},
    {"H. G. Wells",            {1866, 9, 21},  {1946, 8, 13},  1, "United Kingdom"},
    {"Jules Verne",            {1828, 2, 8},   {1905, 3, 24},  1, "France"},
    {"Arthur Conan Doyle",     {1859, 5, 22},  {1930, 7, 7},   1, "United Kingdom"},
    {"Charlotte Brontë",       {1816, 4, 21},  {1855, 3, 31},  0, "United Kingdom"},
    {"Emily Brontë",           {1818, 7, 30},  {1848, 12, 19}, 0, "United Kingdom"},
    {"Robert Louis Stevenson", {1850, 11, 13}, {1894, 12, 3},  1, "United Kingdom"},
};

const Book books[] = {
    {"Pride and Prejudice", "Jane Austen", 1813, "T. Egerton", "",
     "English", "United Kingdom", "Romantic|Comedy",
     "Elizabeth Bennet and the proud Mr Darcy get over their first impressions of each other, "
     "and their own faults, on the way to marriage.",
     "#7d2e46"},
    {"Emma", "Jane Austen", 1815, "John Murray", "",
     "English", "United Kingdom", "Romantic|Comedy",
     "Handsome, clever and rich, Emma Woodhouse arranges her neighbours' love affairs and "
     "misreads her own heart.",
     "#2f6b5e"},
    {"Great Expectations", "Charles Dickens", 1861, "Chapman & Hall", "",
     "English", "United Kingdom", "Fiction|Psychological",
     "The orphan Pip comes into a fortune from an unknown benefactor and learns what being a "
     "gentleman is worth.",
     "#33415c"},
    {"A Tale of Two Cities", "Charles Dickens", 1859, "Chapman & Hall", "",
     "English", "United Kingdom", "Fiction|War",
     "London and Paris before and during the French Revolution, and a sacrifice at the "
     "guillotine.",
     "#8c2f1b"},
    {"Moby-Dick", "Herman Melville", 1851, "Harper & Brothers", "",
     "English", "United States", "Adventure|Epic",
     "Captain Ahab drives the whaler Pequod across the oceans after the white whale that took "
     "his leg.",
     "#1d4e6e"},
    {"War and Peace", "Leo Tolstoy", 1869, "The Russian Messenger", "",
     "Russian", "Russia", "Epic|War",
     "Russian families live through the wars against Napoleon, from the salons of "
     "St Petersburg to the burning of Moscow.",
     "#5b3a29"},
    {"Anna Karenina", "Leo Tolstoy", 1878, "The Russian Messenger", "",
     "Russian", "Russia", "Romantic|Psychological",
     "A married woman's love for Count Vronsky, set beside Levin's search for a meaningful "
     "life on his country estate.",
     "#6a2c70"},
    {"The Adventures of Tom Sawyer", "Mark Twain", 1876, "American Publishing Company", "",
     "English", "United States", "Adventure|Comedy",
     "A boy's summers in a town on the Mississippi: a fence to whitewash, a treasure to find "
     "and a murder seen at night.",
     "#b5651d"},
    {"Adventures of Huckleberry Finn", "Mark Twain", 1884, "Chatto & Windus", "",
     "English", "United States", "Adventure|Travel",
     "Huck and Jim, a man escaping slavery, drift down the Mississippi on a raft.",
     "#3e6b2f"},
    {"Frankenstein; or, The Modern Prometheus", "Mary Shelley", 1818,
     "Lackington, Hughes, Harding, Mavor & Jones", "",
     "English", "United Kingdom", "Horror|Science Fiction",
     "Victor Frankenstein gives life to a creature and abandons it, with fatal consequences "
     "for them both.",
     "#2b2d42"},
    {"Dracula", "Bram Stoker", 1897, "Archibald Constable and Company", "",
     "English", "United Kingdom", "Horror",
     "Told in letters and diaries: a count from Transylvania comes to England, and a small "
     "band of friends hunts him down.",
     "#660708"},
    {"The Time Machine", "H. G. Wells", 1895, "William Heinemann", "",
     "English", "United Kingdom", "Science Fiction",
     "A Victorian inventor travels to the year 802,701 and finds mankind divided into the "
     "Eloi and the Morlocks.",
     "#1b6b73"},
    {"The War of the Worlds", "H. G. Wells", 1898, "William Heinemann", "",
     "English", "United Kingdom", "Science Fiction|War",
     "Martians land in Surrey and lay waste to the south of England.",
     "#7a1f1f"},
    {"Twenty Thousand Leagues Under the Seas", "Jules Verne", 1870, "Pierre-Jules Hetzel", "",
     "French", "France", "Adventure|Science Fiction",
     "Professor Aronnax crosses the oceans of the world as a prisoner aboard Captain Nemo's "
     "submarine, the Nautilus.",
     "#0f4c5c"},
    {"Around the World in Eighty Days", "Jules Verne", 1873, "Pierre-Jules Hetzel", "",
     "French", "France", "Adventure|Travel",
     "Phileas Fogg wagers that he can go round the globe in eighty days, with his servant "
     "Passepartout at his side.",
     "#9c6615"},
    {"The Adventures of Sherlock Holmes", "Arthur Conan Doyle", 1892, "George Newnes", "",
     "English", "United Kingdom", "Mystery|Crime",
     "Twelve cases of the consulting detective of Baker Street, told by his friend "
     "Dr Watson.",
     "#3c3c3c"},
    {"The Hound of the Baskervilles", "Arthur Conan Doyle", 1902, "George Newnes", "",
     "English", "United Kingdom", "Mystery|Crime",
     "Holmes and Watson look into the legend of a spectral hound on Dartmoor.",
     "#4a5a23"},
    {"Jane Eyre", "Charlotte Brontë", 1847, "Smith, Elder & Co.", "",
     "English", "United Kingdom", "Romantic|Psychological",
     "An orphaned governess falls in love with her employer, Mr Rochester, who keeps a "
     "secret at Thornfield Hall.",
     "#5c4d7d"},
    {"Wuthering Heights", "Emily Brontë", 1847, "Thomas Cautley Newby", "",
     "English", "United Kingdom", "Romantic|Psychological",
     "The passion between Catherine Earnshaw and the foundling Heathcliff blights two "
     "families on the Yorkshire moors.",
     "#4f5d75"},
    {"Treasure Island", "Robert Louis Stevenson", 1883, "Cassell & Company", "",
     "English", "United Kingdom", "Adventure",
     "Young Jim Hawkins sails in search of buried treasure and meets the one-legged "
     "Long John Silver.",
     "#a23e48"},
};
// clang-format on

} // namespace SampleClassics
