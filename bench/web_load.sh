#!/bin/sh
# lexweb under the load of a class (bench/web_load.mjs). Usage: web_load BUILD_DIR
NODE_PATH="@CMAKE_BINARY_DIR@/web/node_modules" exec "@LEXORA_NODE@" "@CMAKE_SOURCE_DIR@/bench/web_load.mjs" "$1"
