/*
 * Folds a name to upper case where the platform ignores case.
 */
#include "platform/FileNames.h"

#include "platform/Toolz.h"

TText NameKey(const TText& name) {
  return NamesIgnoreCase() ? UpperText(name) : name;
}
