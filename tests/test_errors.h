// The message of the exception a call throws, for the tables of bad inputs.
#pragma once

#include <exception>
#include <string>

// what() of the exception of type E (std::exception by default) that F()
// throws; "(no exception)" when it returns. An exception of another type
// passes through, so the test fails on it.
template <class E = std::exception, class F>
std::string MESSAGEOF(F&& CALL) {
  try {
    CALL();
  } catch (const E& X) {
    return X.what();
  }
  return "(no exception)";
}
