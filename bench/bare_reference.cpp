// The floor for one run: a prompt, one word read with std::cin, the word
// written back. The benchmark compares the dictionary with this.

#include <iostream>
#include <string>

int main()
{
    std::string word;
    std::cout << "Введите слово: ";
    std::cin >> word;
    std::cout << word;
    return 0;
}
