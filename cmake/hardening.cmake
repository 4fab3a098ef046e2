# hardening.cmake -- the hardening Debian's packages get, for every build.
#
# A package build takes its flags from dpkg-buildflags (debian/rules asks for
# hardening=+all); a plain build, whose environment gives no flags, gets the
# same ones here: stack protector, fortified functions (in optimised builds),
# stack-clash probes, control-flow protection on x86, format checks, PIE,
# read-only relocations and immediate binding. None of them changes a game's course.
option(ZORVATTO_HARDENING "Harden plain builds as Debian's packages are" ON)
if(ZORVATTO_HARDENING AND "$ENV{CFLAGS}$ENV{CXXFLAGS}$ENV{CPPFLAGS}$ENV{LDFLAGS}" STREQUAL "")
  add_compile_options(-fstack-protector-strong -fstack-clash-protection -Wformat -Werror=format-security
                      "$<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>")
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
    add_compile_options(-fcf-protection)
  endif()
  add_link_options(-Wl,-z,relro -Wl,-z,now)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
