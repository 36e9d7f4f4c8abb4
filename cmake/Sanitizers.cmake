# TESSARY_SANITIZE=address,undefined builds everything with those sanitizers;
# make test runs the C++ suites once more in such a build.
if(TESSARY_SANITIZE)
  add_compile_options(-fsanitize=${TESSARY_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${TESSARY_SANITIZE})
endif()
