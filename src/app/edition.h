// The edition record: the constants one program is built with. Each executable selects one
// record by its LEXMIRA_EDITION compile definition.
#pragma once

#include <string_view>

namespace lexmira {

struct Edition {
  std::string_view base_name;       // data folder and file stem
  std::u16string_view caption;      // the main window's caption
  std::u16string_view about_title;  // short title, a blank, the version, a trailing blank
  int about_title_width;            // design width of the About title's label
  std::string_view icon;            // Qt resource path of the 48 x 48 icon
  bool silent;                      // the article view shows no dialogs of its own
};

inline constexpr Edition kTarvel{
    "tarvel",
    u"Тарвельский словарь русской речи. Под редакцией И. П. Ольховского",
    u"Словарь «Тарвель» 1.00 ",
    216,
    ":/icons/tarvel.png",
    true,
};

inline constexpr Edition kMirnel{
    "mirnel",
    u"Мирнельский объяснительный словарь ремёсел и искусств. Под редакцией Г. С. Верескова",
    u"Словарь ремёсел «Мирнель» 1.00 ",
    236,
    ":/icons/mirnel.png",
    true,
};

inline constexpr Edition kLommer{
    "lommer",
    u"Ломмеровский словарь нынешнего слова. Составители Е. Д. Крапивина и Н. О. Тальберг",
    u"«Ломмер» 2.00 ",
    132,
    ":/icons/lommer.png",
    false,
};

// The design-time caption, replaced by the edition's caption at start-up.
inline constexpr std::u16string_view kDesignCaption = u"Электронный словарь ";

}  // namespace lexmira
