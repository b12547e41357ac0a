// POSIX hands a program its arguments as they were given: UTF-8 on the systems idehost runs on.
#include "platformhost/ProcessArguments.h"

std::vector<std::string> ProcessArguments(int argc, char** argv) {
  return {argv + (argc > 0 ? 1 : 0), argv + argc};
}
