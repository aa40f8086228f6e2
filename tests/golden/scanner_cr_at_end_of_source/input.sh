# A lone CR as the source's last byte is a byte outside the language after a
# complete program: a syntax error, with the whole program translated.
printf 'main function = f;\nfunction f ( input a )\nbegin\n  var x;\n  x = 1 + 2;\n  output x;\nend\n\r'
