# Every line ends with CR LF: each pair reads as one newline.
printf 'main function = f;\r\nfunction f ( input a )\r\nbegin\r\n  var x;\r\n  x = 1 + 2;\r\n  output x;\r\nend\r\n'
