# ks_write_sha256sums(dir): writes <dir>/SHA256SUMS, the checksum of every other file under
# dir in the form sha256sum -c reads ("<sha256>  <path>"), sorted by path.
function(ks_write_sha256sums dir)
  file(GLOB_RECURSE files LIST_DIRECTORIES FALSE RELATIVE "${dir}" "${dir}/*")
  list(REMOVE_ITEM files SHA256SUMS)
  list(SORT files)
  set(sums "")
  foreach(f IN LISTS files)
    file(SHA256 "${dir}/${f}" h)
    string(APPEND sums "${h}  ${f}\n")
  endforeach()
  file(WRITE "${dir}/SHA256SUMS" "${sums}")
endfunction()
