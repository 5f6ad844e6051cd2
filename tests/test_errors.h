// The message of the exception a call throws, for the tables of bad inputs.
#pragma once

#include <exception>
#include <string>

// what() of the std::exception that F() throws; "(no exception)" when it
// returns.
template <class F>
std::string MESSAGEOF(F&& CALL) {
  try {
    CALL();
  } catch (const std::exception& E) {
    return E.what();
  }
  return "(no exception)";
}
