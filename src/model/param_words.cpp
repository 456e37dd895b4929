/*
 * Turns a word number for which ParamWordP or ParamWordX gave null into an exception.
 */
#include "model/param_words.h"

#include <stdexcept>
#include <string>

void ThrowParamWordOutOfRange(char family, int n, int type) {
  // Any family but 'P' is reported with X's bound, 15.
  const int last = family == 'P' ? 16 : 15;
  throw std::out_of_range("parameter word " + std::string(1, family) + std::to_string(n) +
                          " asked of a block of type " + std::to_string(type) + "; the words are " +
                          std::string(1, family) + "0 to " + std::string(1, family) + std::to_string(last));
}
