" A .src file that starts with the header "main function" is vostrel.
autocmd BufRead,BufNewFile *.src
      \ if getline(1) =~# '^\s*main\s\+function\>' || &filetype ==# '' |
      \   setfiletype vostrel |
      \ endif
