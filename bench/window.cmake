# SPDX-License-Identifier: MIT
# The window's measurements; bench/window-measure.sh runs them under Xvfb.
if(TARGET tessarin_app)
  add_executable(tessarin_window_bench WindowBench.cpp)
  target_link_libraries(tessarin_window_bench PRIVATE tessarin_app)
  tessarin_warnings(tessarin_window_bench)
endif()
