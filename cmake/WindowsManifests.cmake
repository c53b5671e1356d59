# Run by cpack after each Windows package (CPACK_POST_BUILD_SCRIPTS, set in
# cmake/WindowsPackage.cmake): the manifests a user submits to the package
# managers, with the version and the package's SHA-256, into
# packages/manifests/ of the build folder:
#
#   after the zip:        scoop/dulmo.json, a scoop manifest of the portable
#                         zip (dulmo.exe as the command "dulmo")
#   after the installer:  winget/Dulmo.Dulmo.yaml, .installer.yaml,
#                         .locale.en-US.yaml, a winget manifest set of the
#                         installer, one installer entry per scope
#
# The packages' download address is CPACK_DULMO_DOWNLOAD_URL (the folder
# both are published in), the homepage CPACK_DULMO_HOMEPAGE (left out while
# it is empty).

set(version ${CPACK_PACKAGE_VERSION})
set(out ${CPACK_PACKAGE_DIRECTORY}/manifests)
list(GET CPACK_PACKAGE_FILES 0 package)
get_filename_component(package_name ${package} NAME)
file(SHA256 ${package} hash)
set(url "${CPACK_DULMO_DOWNLOAD_URL}/${package_name}")

# A JSON string of TEXT.
function(json_string variable text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${variable} "\"${text}\"" PARENT_SCOPE)
endfunction()

# A YAML single-quoted scalar of TEXT: nothing in it is read as YAML.
function(yaml_string variable text)
  string(REPLACE "'" "''" text "${text}")
  set(${variable} "'${text}'" PARENT_SCOPE)
endfunction()

if(CPACK_GENERATOR STREQUAL "ZIP")
  # The zip unpacks into a folder of its own name.
  string(REGEX REPLACE "\\.zip$" "" top "${package_name}")
  json_string(version_json "${version}")
  json_string(summary_json "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}")
  json_string(homepage_json "${CPACK_DULMO_HOMEPAGE}")
  json_string(url_json "${url}")
  json_string(hash_json "${hash}")
  json_string(top_json "${top}")
  set(json "{}")
  string(JSON json SET "${json}" version "${version_json}")
  string(JSON json SET "${json}" description "${summary_json}")
  if(CPACK_DULMO_HOMEPAGE)
    string(JSON json SET "${json}" homepage "${homepage_json}")
  endif()
  string(JSON json SET "${json}" license "\"MIT\"")
  string(JSON json SET "${json}" architecture
         "{\"64bit\": {\"url\": ${url_json}, \"hash\": ${hash_json}, \"extract_dir\": ${top_json}}}")
  string(JSON json SET "${json}" bin "\"dulmo.exe\"")
  file(WRITE ${out}/scoop/dulmo.json "${json}\n")
elseif(CPACK_GENERATOR STREQUAL "NSIS")
  set(id Dulmo.Dulmo)
  set(schema 1.6.0)
  string(TOUPPER ${hash} hash)
  yaml_string(version_yaml "${version}")
  yaml_string(url_yaml "${url}")
  set(head "PackageIdentifier: ${id}\nPackageVersion: ${version_yaml}\n")
  set(tail "ManifestVersion: ${schema}\n")

  file(WRITE ${out}/winget/${id}.yaml "${head}DefaultLocale: en-US\nManifestType: version\n${tail}")

  # One entry per scope: the installer's own switch chooses it, and the
  # uninstall entry it makes (HKCU or HKLM, key "Dulmo") is named after it.
  # NSIS installers get /S and /D=FOLDER from winget itself.
  set(installers "")
  foreach(scope "user|/CurrentUser|current user" "machine|/AllUsers|all users")
    string(REPLACE "|" ";" scope "${scope}")
    list(GET scope 0 name)
    list(GET scope 1 switch)
    list(GET scope 2 who)
    string(APPEND installers
      "- Architecture: x64\n"
      "  Scope: ${name}\n"
      "  InstallerUrl: ${url_yaml}\n"
      "  InstallerSha256: ${hash}\n"
      "  InstallerSwitches:\n"
      "    Custom: ${switch}\n"
      "  ProductCode: '${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}'\n"
      "  AppsAndFeaturesEntries:\n"
      "  - DisplayName: '${CPACK_NSIS_DISPLAY_NAME} (${who})'\n"
      "    Publisher: '${CPACK_PACKAGE_VENDOR}'\n"
      "    DisplayVersion: ${version_yaml}\n")
  endforeach()
  file(WRITE ${out}/winget/${id}.installer.yaml
    "${head}"
    "InstallerType: nullsoft\n"
    # The installer refuses older systems (cmake/NSIS.template.in).
    "MinimumOSVersion: 10.0.14393.0\n"
    "InstallModes:\n- interactive\n- silent\n"
    "UpgradeBehavior: install\n"
    "Commands:\n- dulmo\n"
    "Installers:\n${installers}"
    "ManifestType: installer\n${tail}")

  yaml_string(publisher "${CPACK_PACKAGE_VENDOR}")
  yaml_string(summary "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}")
  set(homepage "")
  if(CPACK_DULMO_HOMEPAGE)
    yaml_string(homepage "${CPACK_DULMO_HOMEPAGE}")
    set(homepage "PackageUrl: ${homepage}\n")
  endif()
  file(WRITE ${out}/winget/${id}.locale.en-US.yaml
    "${head}"
    "PackageLocale: en-US\n"
    "Publisher: ${publisher}\n"
    "PackageName: 'Dulmo'\n"
    "${homepage}"
    "License: MIT\n"
    "ShortDescription: ${summary}\n"
    "Moniker: dulmo\n"
    "ManifestType: defaultLocale\n${tail}")
endif()
